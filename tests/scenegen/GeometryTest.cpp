// Meshes the generator builds: counts, winding, normals, tangent frames and atlas layout.

#include "HardSurfaceBuilder.h"
#include "MeshData.h"
#include "Raygun.h"
#include "SphereMesh.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace scenegen {
namespace {

struct TriangleFrame {
    glm::vec3 face;      // geometric normal from the winding (counter-clockwise = front)
    glm::vec3 tangent;   // d position / d u
    glm::vec3 bitangent; // d position / d t
    bool degenerate;
};

TriangleFrame frameOf(const MeshData &m, const std::array<uint32_t, 3> &t)
{
    const MeshVertex &a = m.vertices[t[0]], &b = m.vertices[t[1]], &c = m.vertices[t[2]];
    const glm::vec3 e1 = b.position - a.position, e2 = c.position - a.position;
    const glm::vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
    const float det = d1.x * d2.y - d2.x * d1.y;
    const glm::vec3 face = glm::cross(e1, e2);
    TriangleFrame f{face, glm::vec3(0.0f), glm::vec3(0.0f), glm::length(face) < 1e-9f || std::fabs(det) < 1e-12f};
    if (!f.degenerate) {
        f.tangent = (e1 * d2.y - e2 * d1.y) / det;
        f.bitangent = (e2 * d1.x - e1 * d2.x) / det;
    }
    return f;
}

// Every triangle faces the way its vertex normals point, and its texture frame is right-handed
// (normal x tangent along bitangent), so a shader may rebuild the bitangent from N and T.
void expectConsistentFrames(const MeshData &m)
{
    int checked = 0, wrongWinding = 0, leftHanded = 0;
    for (const auto &t : m.triangles) {
        const TriangleFrame f = frameOf(m, t);
        if (f.degenerate)
            continue;
        ++checked;
        const glm::vec3 n = m.vertices[t[0]].normal + m.vertices[t[1]].normal + m.vertices[t[2]].normal;
        if (glm::dot(f.face, n) <= 0.0f)
            ++wrongWinding;
        if (glm::dot(glm::cross(glm::normalize(f.face), f.tangent), f.bitangent) <= 0.0f)
            ++leftHanded;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrongWinding, 0);
    EXPECT_EQ(leftHanded, 0);
}

TEST(SphereMesh, CountsNormalsAndFrames)
{
    const MeshData m = buildSphere(kSphereSegments, kSphereRings);
    EXPECT_EQ(m.vertices.size(), size_t((kSphereSegments + 1) * (kSphereRings + 1)));
    EXPECT_EQ(m.triangles.size(), size_t(2 * kSphereSegments * (kSphereRings - 1))); // 3968
    for (const MeshVertex &v : m.vertices) {
        EXPECT_NEAR(glm::length(v.position), 1.0f, 1e-5f);
        EXPECT_GT(glm::dot(v.normal, v.position), 0.999f);
    }
    expectConsistentFrames(m);
}

TEST(SphereMesh, TopRowIsTheUpperPoleAndSeamFacesAway)
{
    // t = 0 is model -z (world up once turned about +x), u = 0 lies on -y (away from the camera).
    EXPECT_NEAR(sphereFrame(0.3f, 0.0f).position.z, -1.0f, 1e-6f);
    EXPECT_NEAR(sphereFrame(0.3f, 1.0f).position.z, 1.0f, 1e-6f);
    const glm::vec3 seam = sphereFrame(0.0f, 0.5f).position;
    EXPECT_NEAR(seam.y, -1.0f, 1e-6f);
}

TEST(HardSurfaceBuilder, LatheCylinderIsClosedOutwardAndRightHanded)
{
    HardSurfaceBuilder b;
    const std::vector<ProfilePoint> profile = {{0.0f, 0.0f, false, Finish::Chrome},
                                               {1.0f, 0.0f, true, Finish::Chrome},
                                               {1.0f, 2.0f, true, Finish::Chrome},
                                               {0.0f, 2.0f, false, Finish::Chrome}};
    b.lathe(profile, Frame{glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)}, LatheOptions(16));
    // Caps are fans (one triangle per segment), the side is quads.
    EXPECT_EQ(b.mesh().triangles.size(), size_t(16 + 32 + 16));
    // Hard edges at the rims: every normal is either the side's radial one or a cap's axial one.
    for (const MeshVertex &v : b.mesh().vertices) {
        const float r = std::hypot(v.position.x, v.position.y);
        const bool radial = r > 0.5f && glm::dot(v.normal, glm::vec3(v.position.x, v.position.y, 0.0f) / r) > 0.9999f;
        const bool axial = std::fabs(v.normal.z - (v.position.z > 1.0f ? 1.0f : -1.0f)) < 1e-4f;
        EXPECT_TRUE(radial || axial) << v.position.x << " " << v.position.y << " " << v.position.z;
    }
    b.pack(256, 2);
    expectConsistentFrames(b.mesh());
}

TEST(HardSurfaceBuilder, ExtrusionOfEitherOrientationFacesOutward)
{
    for (bool clockwise : {false, true}) {
        HardSurfaceBuilder b;
        std::vector<glm::vec2> square = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
        if (clockwise)
            std::reverse(square.begin(), square.end());
        b.extrusion(square, -0.5f, 0.5f, 0.1f, Finish::RedPaint, Finish::RedPaint);
        // Rim: 4 edges x 3 bands x 2; caps: 2 triangles each.
        EXPECT_EQ(b.mesh().triangles.size(), size_t(24 + 4));
        ASSERT_EQ(b.charts().size(), 3u);
        b.pack(256, 2);
        expectConsistentFrames(b.mesh());
    }
}

class RaygunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        builder = new HardSurfaceBuilder;
        density = buildRaygun(*builder);
    }
    static void TearDownTestSuite()
    {
        delete builder;
        builder = nullptr;
    }
    static HardSurfaceBuilder *builder;
    static float density;
};
HardSurfaceBuilder *RaygunTest::builder = nullptr;
float RaygunTest::density = 0.0f;

TEST_F(RaygunTest, SizeSuitsTheSceneScale)
{
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex &v : builder->mesh().vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const glm::vec3 size = hi - lo;
    // Long along z (world x after the renderer's turn), 24-40 units before its 0.25 scale.
    EXPECT_GE(size.z, 24.0f);
    EXPECT_LE(size.z, 40.0f);
    EXPECT_GT(size.y, 12.0f);
    EXPECT_LT(size.x, size.y);
    EXPECT_LT(builder->mesh().triangles.size(), 100000u);
}

TEST_F(RaygunTest, FramesAreConsistent) { expectConsistentFrames(builder->mesh()); }

TEST_F(RaygunTest, ChartsFitTheAtlasWithoutOverlapAndUvsStayInside)
{
    const std::vector<Chart> &charts = builder->charts();
    for (size_t i = 0; i < charts.size(); ++i) {
        const Chart &a = charts[i];
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.w, kRaygunAtlasSize);
        EXPECT_LE(a.y + a.h, kRaygunAtlasSize);
        for (size_t j = i + 1; j < charts.size(); ++j) {
            const Chart &b = charts[j];
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << "charts " << i << " and " << j;
        }
    }
    for (const MeshVertex &v : builder->mesh().vertices) {
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
    }
    EXPECT_GT(density, 30.0f); // texels per unit: fine enough for bolts and knurling
}

// A unit square in z = 0 facing +z, as a builder makes it: each triangle with corners of its own.
MeshData unsharedSquare(float tAtTop)
{
    MeshData m;
    const MeshVertex corners[4] = {{glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec2(0, 1 - tAtTop)},
                                   {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec2(1, 1 - tAtTop)},
                                   {glm::vec3(1, 1, 0), glm::vec3(0, 0, 1), glm::vec2(1, tAtTop)},
                                   {glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec2(0, tAtTop)}};
    for (int k : {0, 1, 2, 0, 2, 3})
        m.addVertex(corners[k]);
    m.addTriangle(0, 1, 2);
    m.addTriangle(3, 4, 5);
    return m;
}

TEST(MeshWeld, SharesEqualCornersAndKeepsSeams)
{
    MeshData m = unsharedSquare(0.0f);
    // A corner at the same point with another uv: a seam, which must stay two vertices.
    MeshVertex seam = m.vertices[0];
    seam.uv = glm::vec2(1, 1);
    m.addTriangle(m.addVertex(seam), m.addVertex(m.vertices[1]), m.addVertex(m.vertices[2]));

    const MeshData w = welded(m);
    ASSERT_EQ(w.vertices.size(), 5u);
    ASSERT_EQ(w.triangles.size(), m.triangles.size());
    for (size_t t = 0; t < m.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const MeshVertex &a = m.vertices[m.triangles[t][k]], &b = w.vertices[w.triangles[t][k]];
            EXPECT_EQ(a.position, b.position);
            EXPECT_EQ(a.uv, b.uv);
        }
    EXPECT_EQ(w.triangles[0], (std::array<uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(w.triangles[1], (std::array<uint32_t, 3>{0, 2, 3}));
}

TEST(MeshTangents, AlongUWithTheSignOfTheTDirection)
{
    // t down the rows: with t growing towards -y the frame (+x, -y, +z) is left-handed.
    const struct {
        float tAtTop;
        float w;
    } cases[] = {{0.0f, -1.0f}, {1.0f, 1.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tAtTop);
        const MeshData m = welded(unsharedSquare(c.tAtTop));
        const std::vector<glm::vec4> frames = tangentFrames(m);
        ASSERT_EQ(frames.size(), m.vertices.size());
        for (const glm::vec4 &f : frames) {
            EXPECT_NEAR(f.x, 1.0f, 1e-6f);
            EXPECT_NEAR(f.y, 0.0f, 1e-6f);
            EXPECT_NEAR(f.z, 0.0f, 1e-6f);
            EXPECT_EQ(f.w, c.w);
        }
    }
}

TEST(MeshTangents, FramesOfTheGeneratedMeshesAreUnitAndInTheNormalPlane)
{
    HardSurfaceBuilder raygun;
    buildRaygun(raygun);
    for (const MeshData &m : {welded(buildSphere(kSphereSegments, kSphereRings)), welded(raygun.mesh())}) {
        const std::vector<glm::vec4> frames = tangentFrames(m);
        int bad = 0;
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const glm::vec3 t(frames[i]);
            if (std::fabs(glm::length(t) - 1.0f) > 1e-4f || std::fabs(glm::dot(t, m.vertices[i].normal)) > 1e-4f
                || std::fabs(frames[i].w) != 1.0f)
                ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
}

// The container as glTF 2.0 binary demands: header, then a JSON and a BIN chunk, each a multiple
// of four bytes, lengths adding up to the file's.
TEST(GlbFile, HeaderAndChunksAreWellFormed)
{
    const std::string glb = toGlb(welded(unsharedSquare(0.0f)), "square");
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | uint8_t(glb[at + size_t(i)]);
        return v;
    };
    ASSERT_GE(glb.size(), 28u);
    EXPECT_EQ(glb.substr(0, 4), "glTF");
    EXPECT_EQ(word(4), 2u);
    EXPECT_EQ(word(8), glb.size());
    const uint32_t jsonLength = word(12);
    EXPECT_EQ(glb.substr(16, 4), "JSON");
    EXPECT_EQ(jsonLength % 4, 0u);
    ASSERT_LE(20 + jsonLength + 8, glb.size());
    const std::string json = glb.substr(20, jsonLength);
    EXPECT_NE(json.find("\"min\":[0,0,0],\"max\":[1,1,0]"), std::string::npos) << json;
    const uint32_t binLength = word(20 + jsonLength);
    EXPECT_EQ(glb.substr(24 + jsonLength, 4), std::string("BIN\0", 4));
    EXPECT_EQ(binLength % 4, 0u);
    EXPECT_EQ(28 + jsonLength + binLength, glb.size());
    // 4 vertices of 12 + 12 + 16 + 8 bytes, 6 indices of 4.
    EXPECT_NE(json.find("\"byteLength\":216}"), std::string::npos) << json;
}

} // namespace
} // namespace scenegen
