#include "assets/LevelOfDetail.h"

#include "assets/AssetFixture.h"
#include "assets/Mesh.h"

#include <glad/gl.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace vantorel::test;

// A chain whose errors double from level to level: level k has error 0.001 * 2^(k - 1).
void makeChainOfEight(Mesh &mesh)
{
    mesh.levels.push_back({0, 300, 0.0f});
    for (int k = 1; k <= 8; ++k)
        mesh.levels.push_back({300 * k, 30, 0.001f * std::ldexp(1.0f, k - 1)});
    mesh.bounds = {glm::vec3(0.0f), 0.1f};
}

struct Case {
    const char *what;
    int height;         // pixels; the view is 16:9
    float fieldOfView;  // vertical, degrees
    glm::vec3 position; // of the object's centre, in view space (the camera looks along -z)
    float scale;        // of the model matrix
    std::size_t level;
};

// Pixels per unit at distance d straight ahead: f / d, f = height / (2 tan(fov / 2)) (469 for 720
// lines at 75 degrees). The coarsest level whose error e_k satisfies e_k f / d <= 1/2, with every
// case at least 7 % away from a level's limit.
TEST(LevelSelection, CoarsestLevelWithinHalfAPixel)
{
    const Case cases[] = {
        {"720 lines, 75 degrees, 10 away: limit 0.0107", 720, 75.0f, {0, 0, -10}, 1.0f, 4},
        {"20 away", 720, 75.0f, {0, 0, -20}, 1.0f, 5},
        {"40 away", 720, 75.0f, {0, 0, -40}, 1.0f, 6},
        {"1440 lines, 40 away", 1440, 75.0f, {0, 0, -40}, 1.0f, 5},
        {"37.5 degrees, 40 away: limit 0.0189", 720, 37.5f, {0, 0, -40}, 1.0f, 5},
        {"5 away: limit 0.0053", 720, 75.0f, {0, 0, -5}, 1.0f, 3},
        {"twice the size 20 away: as 10 away", 720, 75.0f, {0, 0, -20}, 2.0f, 4},
        // At 50 degrees off the axis a length across the line of sight covers 1 / cos^2 as many
        // pixels: 20 away there is 8.6 away straight ahead.
        {"20 away, 50 degrees to the side", 720, 75.0f, {20 * std::sin(0.8727f), 0, -20 * std::cos(0.8727f)}, 1.0f, 4},
        {"filling the view", 720, 75.0f, {0, 0, -0.15f}, 1.0f, 0},
        {"around the camera", 720, 75.0f, {0, 0, -0.05f}, 1.0f, 0},
        {"through the near plane", 720, 75.0f, {0, 0, 0.05f}, 1.0f, 0},
        {"tiny: 150 away", 720, 75.0f, {0, 0, -150}, 1.0f, 8},
        {"behind the camera", 720, 75.0f, {0, 0, 10}, 1.0f, 8},
        {"beside the view", 720, 75.0f, {100, 0, -10}, 1.0f, 8},
        {"past the far plane", 720, 75.0f, {0, 0, -300}, 1.0f, 8},
    };
    Mesh mesh;
    makeChainOfEight(mesh);
    for (const Case &c : cases) {
        DetailView view;
        view.height = c.height;
        view.width = c.height * 16 / 9;
        view.projection = glm::perspective(glm::radians(c.fieldOfView), 16.0f / 9.0f, 0.01f, 200.0f);
        // The camera at (1, 2, 3) looking along -x: the object placed in view space lands in world
        // space through the view's inverse.
        view.view = glm::lookAt(glm::vec3(1, 2, 3), glm::vec3(0, 2, 3), glm::vec3(0, 1, 0));
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(glm::inverse(view.view) * glm::vec4(c.position, 1.0f))),
                                           glm::vec3(c.scale));
        EXPECT_EQ(selectLevel(mesh, glm::value_ptr(model), view), c.level) << c.what;
    }
}

TEST(LevelSelection, ChainsOfOneLevelAndExactLevels)
{
    DetailView view;
    view.height = 720;
    view.width = 1280;
    view.projection = glm::perspective(glm::radians(75.0f), 16.0f / 9.0f, 0.01f, 200.0f);
    const glm::mat4 far = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -150)),
                    near = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -0.15f));
    Mesh whole;
    whole.levels.push_back({0, 3, 0.0f});
    EXPECT_EQ(selectLevel(whole, glm::value_ptr(far), view), 0u) << "a mesh without coarser levels";
    // A level as exact as the mesh (a flat patch merged) may be drawn however near.
    Mesh flat;
    flat.levels = whole.levels;
    flat.levels.push_back({3, 3, 0.0f});
    flat.bounds.radius = 0.1f;
    EXPECT_EQ(selectLevel(flat, glm::value_ptr(near), view), 1u);
}

class LevelChain : public AssetTest {
protected:
    static std::vector<std::uint32_t> indexBuffer(const Mesh &mesh)
    {
        glBindVertexArray(mesh.vao);
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        std::vector<std::uint32_t> out(std::size_t(bytes) / 4);
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, out.data());
        return out;
    }
    static std::vector<MeshVertex> vertexBuffer(const Mesh &mesh)
    {
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        std::vector<MeshVertex> out(std::size_t(bytes) / sizeof(MeshVertex));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, out.data());
        return out;
    }
};

// The scene's UV sphere (radius 1, 64 x 32, a texture seam at u = 0 and 1, 65 vertices at each
// pole): each level against the exact sphere, and what simplifying must not break.
TEST_F(LevelChain, SphereLevelsKeepTheirErrorTheirSeamAndTheirPoles)
{
    Mesh mesh;
    ASSERT_TRUE(mesh.load((dataDir() + "/meshes/sphere.glb").c_str()));
    const std::vector<std::uint32_t> indices = indexBuffer(mesh);
    const std::vector<MeshVertex> vertices = vertexBuffer(mesh);
    ASSERT_GE(mesh.levels.size(), 5u);
    EXPECT_EQ(mesh.levels[0].firstIndex, 0);
    EXPECT_EQ(mesh.levels[0].indexCount, mesh.indexCount);
    EXPECT_EQ(mesh.levels[0].error, 0.0f);
    EXPECT_EQ(mesh.indexCount, 3 * 3968) << "indexCount stays the full mesh's";
    EXPECT_NEAR(mesh.bounds.radius, 1.0f, 1e-4f);
    EXPECT_LT(glm::length(mesh.bounds.center), 1e-4f);
    const MeshLevel &last = mesh.levels.back();
    EXPECT_EQ(std::size_t(last.firstIndex + last.indexCount), indices.size()) << "the levels fill the index buffer";

    // The full mesh's own distance from the sphere: the sagitta of its largest triangles.
    const float fullDeviation = 1.0f - std::cos(glm::pi<float>() / 32.0f);
    for (std::size_t k = 1; k < mesh.levels.size(); ++k) {
        const MeshLevel &level = mesh.levels[k], &finer = mesh.levels[k - 1];
        SCOPED_TRACE("level " + std::to_string(k));
        EXPECT_EQ(level.firstIndex, finer.firstIndex + finer.indexCount);
        EXPECT_LT(level.indexCount, finer.indexCount);
        EXPECT_GT(level.error, finer.error);
        // How far inside the sphere each triangle reaches, sampled on a barycentric grid,
        // may exceed the level's error only by the full mesh's own.
        float deepest = 0.0f;
        std::map<std::pair<glm::vec3, glm::vec3>, int, bool (*)(const std::pair<glm::vec3, glm::vec3> &, const std::pair<glm::vec3, glm::vec3> &)> edges(
            [](const auto &a, const auto &b) {
                const auto key = [](const auto &e) { return std::make_tuple(e.first.x, e.first.y, e.first.z, e.second.x, e.second.y, e.second.z); };
                return key(a) < key(b);
            });
        int straddling = 0;
        for (std::int32_t i = level.firstIndex; i < level.firstIndex + level.indexCount; i += 3) {
            const MeshVertex *v[3] = {&vertices[indices[std::size_t(i)]], &vertices[indices[std::size_t(i) + 1]],
                                      &vertices[indices[std::size_t(i) + 2]]};
            glm::vec3 p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = glm::make_vec3(v[c]->position);
            constexpr int kSteps = 16;
            for (int a = 0; a <= kSteps; ++a)
                for (int b = 0; a + b <= kSteps; ++b) {
                    const glm::vec3 q = (float(a) * p[0] + float(b) * p[1] + float(kSteps - a - b) * p[2]) / float(kSteps);
                    deepest = std::max(deepest, 1.0f - glm::length(q));
                }
            // A triangle across the texture seam would read u from 0 to 1 over its width.
            const float u[3] = {v[0]->uv[0], v[1]->uv[0], v[2]->uv[0]};
            straddling += std::max({u[0], u[1], u[2]}) - std::min({u[0], u[1], u[2]}) > 0.5f ? 1 : 0;
            for (int c = 0; c < 3; ++c) {
                // The sphere's pole and seam vertices lie a few 1e-8 apart: positions to 1e-5.
                glm::vec3 a = glm::round(p[c] * 1e5f), b = glm::round(p[(c + 1) % 3] * 1e5f);
                if (std::make_tuple(b.x, b.y, b.z) < std::make_tuple(a.x, a.y, a.z))
                    std::swap(a, b);
                ++edges[{a, b}];
            }
        }
        EXPECT_LE(deepest, level.error + fullDeviation);
        EXPECT_EQ(straddling, 0) << "triangles across the texture seam";
        // Closed: every edge, by position (across the seam and the poles' many vertices), is
        // shared by exactly two triangles.
        int open = 0;
        for (const auto &[edge, count] : edges)
            open += count == 2 ? 0 : 1;
        EXPECT_EQ(open, 0) << "edges not shared by two triangles (cracks)";
    }
}

} // namespace
