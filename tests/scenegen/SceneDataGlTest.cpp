// The generated scene through the project's own loaders on a real OpenGL context: cube-map faces
// as the GL sampler sees them, every texture upload, the meshes, the five render objects with the
// real caches, and the normal-map convention from file to G-buffer.

#include <glad/gl.h>

#include "envmap/CubeMapLayout.h"
#include "envmap/HalfFloat.h"
#include "HardSurfaceBuilder.h"
#include "MeshData.h"
#include "ParkEnvironment.h"
#include "Raygun.h"
#include "SphereMesh.h"

#include "assets/MaterialCache.h"
#include "assets/MeshCache.h"
#include "assets/RenderObject.h"
#include "assets/TextureCache.h"
#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Writer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <fstream>

using envmap::halfToFloat;
using envmap::cubeFaceDirection;

namespace scenegen {
namespace {

using vantorel::test::dataDir;

// S3TC internal formats (EXT_texture_compression_s3tc, EXT_texture_sRGB).
constexpr GLenum kCompressedRgbDxt1 = 0x83F0;
constexpr GLenum kCompressedSrgbDxt1 = 0x8C4C;

// GL names made by the helpers go into the vectors below and not into locals, so they stay valid
// until TearDown, however many programs or targets one test makes.
class SceneDataTest : public vantorel::test::GlContextTest {
protected:
    // The base call comes last because it releases the context. Its check for a pending OpenGL
    // error then covers these deletions as well.
    void TearDown() override
    {
        // Deleted while the context is still current.
        programs.clear();
        framebuffers.clear();
        textures.clear();
        vao.reset();
        GlContextTest::TearDown();
    }

    // Builds a program from two sources and returns its plain GL name, which programs goes on
    // owning. Compile status is not queried: a stage that fails to compile makes the link fail,
    // and the expectation on GL_LINK_STATUS reports that. The expectation is not fatal, so the
    // name is returned either way.
    GLuint program(const char *vs, const char *fs)
    {
        auto stage = [](GLenum type, const char *src) {
            ShaderName s(glCreateShader(type));
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            return s;
        };
        const GLuint p = programs.emplace_back(glCreateProgram());
        // Both shader names end with this function. GL keeps an attached shader until its program
        // is deleted, so the program is unaffected.
        const ShaderName v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        EXPECT_EQ(ok, GL_TRUE);
        return p;
    }

    // A float colour target of width x height, bound for drawing and reading; `extra` more
    // colour targets and a depth buffer when asked.
    void target(int width, int height, int colourTargets = 1, bool depth = false)
    {
        // The framebuffer is still bound on return, so the draws and readbacks that follow in a
        // test go to it until the next call.
        const GLuint fbo = framebuffers.emplace_back(FramebufferName::generate());
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        std::vector<GLenum> buffers;
        for (int i = 0; i < colourTargets; ++i) {
            const GLuint t = textures.emplace_back(TextureName::generate());
            glBindTexture(GL_TEXTURE_2D, t);
            // 32-bit float storage neither clamps nor rounds a half-float texel, so radiance far
            // above 1 can be read back exactly.
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, width, height);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, t, 0);
            buffers.push_back(GLenum(GL_COLOR_ATTACHMENT0 + i));
        }
        if (depth) {
            const GLuint t = textures.emplace_back(TextureName::generate());
            glBindTexture(GL_TEXTURE_2D, t);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t, 0);
        }
        // A new framebuffer draws to colour attachment 0 only. The list sends fragment output i to
        // attachment i; without it the outputs after the first would be dropped.
        glDrawBuffers(GLsizei(buffers.size()), buffers.data());
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
    }

    std::vector<ProgramName> programs;
    std::vector<FramebufferName> framebuffers;
    std::vector<TextureName> textures;
    // The core profile refuses to draw without a bound vertex array, even where the vertex shader
    // reads no attributes.
    VertexArrayName vao;
};

// One triangle made from gl_VertexID alone: vertices 0, 1 and 2 land at (-1,-1), (3,-1) and
// (-1,3), which covers the whole viewport without a vertex buffer.
const char *const kFullscreenVert = R"(#version 410 core
void main() { gl_Position = vec4(vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0, 0.0, 1.0); }
)";

// Turns a row of pixels into a list of lookups: pixel i has its centre at x = i + 0.5, which
// truncates to i, and samples directions[i] at level 0. A test can pass at most 64 directions, in
// a target one pixel high.
const char *const kCubeLookupFrag = R"(#version 410 core
uniform samplerCube environment;
uniform vec3 directions[64];
out vec4 colour;
void main() { colour = textureLod(environment, directions[int(gl_FragCoord.x)], 0.0); }
)";

// Reads the same file twice, once through Texture and the GL sampler and once as raw texels, and
// requires both to agree. A swapped face, a flipped row or a mirrored column would show as a wrong
// colour in some direction.
TEST_F(SceneDataTest, CubeMapTexelsLieWhereTheGeneratorPutThem)
{
    for (const char *file : {"textures/park_cubemap.ktx", "textures/sky_night_hdr.dds"}) {
        const std::string path = dataDir() + "/" + file;
        Texture cube;
        // Nearest filtering makes each lookup return one stored texel. A linear filter would blend
        // neighbours, and the exact comparison below could not hold.
        ASSERT_TRUE(cube.loadFromFile(path.c_str(), false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, 0.0f, false));
        const texcontainer::TextureData data = texcontainer::loadFile(path);
        const int n = int(data.extent(0).x);

        // Texel centres near every corner and inside every face.
        std::vector<glm::vec3> dirs;
        std::vector<glm::vec3> expected;
        // Six faces with six texels each give 36 directions, within the shader's 64.
        for (int face = 0; face < 6; ++face)
            for (glm::ivec2 at : {glm::ivec2(0, 0), glm::ivec2(n - 1, 0), glm::ivec2(0, n - 1), glm::ivec2(n - 1, n - 1),
                                  glm::ivec2(n / 2 + 3, n / 3), glm::ivec2(7, n - 20)}) {
                // Maps a texel index to its centre in the face's -1 to 1 range. For n = 4 the
                // indices 0 to 3 give -0.75, -0.25, 0.25 and 0.75, so no direction lies on a
                // border between texels.
                dirs.push_back(glm::normalize(cubeFaceDirection(face, (2.0f * float(at.x) + 1.0f) / float(n) - 1.0f,
                                                                (2.0f * float(at.y) + 1.0f) / float(n) - 1.0f)));
                uint16_t h[3];
                // A texel takes 8 bytes, four half floats, of which the first three are compared.
                // The rows are taken as tightly packed.
                std::memcpy(h, data.data(0, uint32_t(face), 0) + (size_t(at.y) * size_t(n) + size_t(at.x)) * 8, sizeof h);
                expected.emplace_back(halfToFloat(h[0]), halfToFloat(h[1]), halfToFloat(h[2]));
            }
        const GLuint p = program(kFullscreenVert, kCubeLookupFrag);
        glUseProgram(p);
        glUniform3fv(glGetUniformLocation(p, "directions"), GLsizei(dirs.size()), glm::value_ptr(dirs[0]));
        glUniform1i(glGetUniformLocation(p, "environment"), 0);
        // One pixel per direction, so pixel i of the readback belongs to dirs[i] and expected[i].
        target(int(dirs.size()), 1);
        vao = VertexArrayName::generate();
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        const std::vector<float> px = readPixelsRgba(0, 0, int(dirs.size()), 1);
        // Equality is exact on purpose: every half float has an exact 32-bit value, and nothing on
        // the way filters or scales it.
        for (size_t i = 0; i < dirs.size(); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(px[i * 4 + size_t(c)], expected[i][c]) << file << " direction " << i << " channel " << c;
        glUseProgram(0);
        vao.reset();
    }
}

TEST_F(SceneDataTest, SkyIsUpGroundIsDownAndTheSunWhereTheModelPutsIt)
{
    const std::string path = dataDir() + "/textures/park_cubemap.ktx";
    Texture cube;
    ASSERT_TRUE(cube.loadFromFile(path.c_str(), false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, false));
    // The order fixes the readback: pixel 0 is straight up, pixel 1 straight down and pixel 2 the
    // sun, so px[4 * pixel + channel] below picks a colour channel.
    const std::vector<glm::vec3> dirs = {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), ParkEnvironment(512).sunDirection()};
    const GLuint p = program(kFullscreenVert, kCubeLookupFrag);
    glUseProgram(p);
    glUniform3fv(glGetUniformLocation(p, "directions"), GLsizei(dirs.size()), glm::value_ptr(dirs[0]));
    // The sampler uniform is not set here. Its value after linking is 0, so the cube map has to be
    // on texture unit 0.
    target(int(dirs.size()), 1);
    vao = VertexArrayName::generate();
    glBindVertexArray(vao);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    const std::vector<float> px = readPixelsRgba(0, 0, 3, 1);
    EXPECT_GT(px[2], px[0]);          // zenith: blue sky
    EXPECT_GT(px[4 + 1], px[4 + 2]);  // nadir: green grass
    EXPECT_LT(px[4 + 1], px[1]);      // darker than the sky
    // Such a value survives only because both the texture and the target hold floats; an 8-bit
    // target would clamp it to 1.
    EXPECT_GT(px[8 + 1], 500.0f);     // the sun disk
    glUseProgram(0);
}

// What one file must become in GL: srgb is handed to the loader, and internalFormat is what the
// driver must then report for level 0.
struct TextureFileCase {
    const char *file;
    bool srgb;
    GLenum internalFormat;
};

// The queries name no texture. They read whatever is bound to GL_TEXTURE_2D, and so rely on
// loadFromFile leaving its texture bound.
TEST_F(SceneDataTest, EveryMaterialTextureUploadsWithAllItsLevels)
{
    const TextureFileCase cases[] = {
        {"gold_albedo.ktx", true, GL_SRGB8_ALPHA8},
        {"gold_normal.ktx", false, GL_RGBA8},
        {"gold_composite.ktx", false, GL_RGBA8},
        {"rusted_iron_albedo.dds", true, kCompressedSrgbDxt1},
        {"rusted_iron_normal.dds", false, GL_RGBA8},
        {"rusted_iron_composite.dds", false, kCompressedRgbDxt1},
        {"plastic_albedo.ktx", true, GL_SRGB8_ALPHA8},
        {"plastic_normal.ktx", false, GL_RGBA8},
        {"plastic_composite.ktx", false, GL_RGBA8},
        {"raygun_albedo.ktx", true, kCompressedSrgbDxt1},
        {"raygun_normal.ktx", false, GL_RGBA8},
        {"raygun_composite.ktx", false, kCompressedRgbDxt1},
    };
    for (const TextureFileCase &c : cases) {
        const std::string path = dataDir() + "/textures/" + c.file;
        Texture t;
        ASSERT_TRUE(t.loadFromFile(path.c_str(), c.srgb, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 16.0f, false)) << c.file;
        // Reading the error here ties an upload error to its file; left pending, it would surface
        // only in TearDown without a name.
        EXPECT_EQ(glError(), GLenum(GL_NO_ERROR)) << c.file;
        GLint internal = 0, maxLevel = 0, width = 0, height = 0, lastWidth = 0, lastHeight = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, maxLevel, GL_TEXTURE_WIDTH, &lastWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, maxLevel, GL_TEXTURE_HEIGHT, &lastHeight);
        EXPECT_EQ(GLenum(internal), c.internalFormat) << c.file;
        // The last level is the whole part of log2 of the longer side: a 1024x512 texture must end
        // at level 10, which makes 11 levels.
        EXPECT_EQ(maxLevel, int(std::log2(double(std::max(width, height))))) << c.file;
        EXPECT_EQ(lastWidth, 1) << c.file; // the chain ends at 1x1
        EXPECT_EQ(lastHeight, 1) << c.file;
    }
}

// A loaded mesh's vertex buffer, read back: 15 floats per vertex (position 4, uv 2, normal,
// tangent, bitangent 3 each).
std::vector<float> vertexBuffer(const Mesh &mesh)
{
    // Asks GL for the buffer's size, so callers get the vertex count that was really uploaded as
    // size / 15. The buffer stays bound to GL_ARRAY_BUFFER.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    std::vector<float> v(size_t(bytes) / sizeof(float));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, v.data());
    return v;
}

// The offset counts floats within a vertex: 0 is the position without its fourth component, 6 the
// normal, 9 the tangent and 12 the bitangent.
glm::vec3 at3(const std::vector<float> &v, size_t vertex, size_t offset)
{
    return {v[vertex * 15 + offset], v[vertex * 15 + offset + 1], v[vertex * 15 + offset + 2]};
}

// The generated files are indexed: the import keeps one vertex per distinct corner, in the
// generator's order, with its uv as (u, t) and a unit, right-handed tangent frame in the plane of
// the normal; on the sphere that frame is the analytic one (+u, +t) everywhere but at the poles.
TEST_F(SceneDataTest, MeshesLoadIndexedWithTheirTrianglesAndTangents)
{
    HardSurfaceBuilder raygun;
    buildRaygun(raygun);
    // Each file is compared with a mesh built again in memory. That mesh is welded too, so vertex
    // i of one can be held against vertex i of the other. The ratio limits show that corners are
    // shared: without sharing there would be 3 vertices per triangle.
    const struct {
        const char *file;
        MeshData mesh;
        double maxVerticesPerTriangle;
        bool sphere;
    } cases[] = {{"meshes/sphere.glb", welded(buildSphere(kSphereSegments, kSphereRings)), 0.6, true},
                 {"meshes/raygun.glb", welded(raygun.mesh()), 1.0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Mesh mesh;
        const std::string path = dataDir() + "/" + c.file;
        ASSERT_TRUE(mesh.load(path.c_str()));
        EXPECT_EQ(size_t(mesh.indexCount), 3 * c.mesh.triangles.size());
        const std::vector<float> v = vertexBuffer(mesh);
        const size_t vertices = v.size() / 15;
        // Fatal, because the loop below indexes the expected vertices with the loaded count.
        ASSERT_EQ(vertices, c.mesh.vertices.size());
        EXPECT_LE(double(vertices) / double(c.mesh.triangles.size()), c.maxVerticesPerTriangle);

        // Counted and checked once after the loop, so a systematic error gives one number and not
        // a failure for every vertex.
        int wrongPlace = 0, wrongUv = 0, badFrame = 0, offAnalytic = 0;
        for (size_t i = 0; i < vertices; ++i) {
            const MeshVertex &expected = c.mesh.vertices[i];
            if (glm::distance(at3(v, i, 0), expected.position) > 1e-6f)
                ++wrongPlace;
            if (glm::distance(glm::vec2(v[i * 15 + 4], v[i * 15 + 5]), expected.uv) > 1e-6f)
                ++wrongUv;
            const glm::vec3 n = at3(v, i, 6), t = at3(v, i, 9), b = at3(v, i, 12);
            // The cross product tests handedness: a mirrored frame gives about -1 where 1 is
            // wanted. The limit 0.999 lets the bitangent stray by about 2.6 degrees.
            if (std::fabs(glm::length(t) - 1.0f) > 1e-3f || std::fabs(glm::dot(t, n)) > 1e-3f
                || glm::dot(glm::cross(n, t), b) < 0.999f)
                ++badFrame;
            // At a pole a whole row of uvs meets in one point, so the direction of +u is not
            // settled there.
            const bool pole = expected.uv.y == 0.0f || expected.uv.y == 1.0f;
            if (c.sphere && !pole) {
                const SphereFrame frame = sphereFrame(expected.uv.x, expected.uv.y);
                if (glm::dot(t, glm::normalize(frame.tangent)) < 0.9999f
                    || glm::dot(b, glm::normalize(frame.bitangent)) < 0.9999f)
                    ++offAnalytic;
            }
        }
        EXPECT_EQ(wrongPlace, 0);
        EXPECT_EQ(wrongUv, 0);
        EXPECT_EQ(badFrame, 0);
        EXPECT_EQ(offAnalytic, 0);
    }
    // Pins the sphere's tessellation as a plain number, since the comparison above would follow
    // any change of the segment or ring constants. The sphere has to stay the first case.
    EXPECT_EQ(cases[0].mesh.triangles.size(), 3968u);
}

// Adds the three cache singletons and a working directory from which paths beginning with data/
// resolve, both in the tests and inside the material and render object files.
class SceneRenderObjectTest : public SceneDataTest {
protected:
    void SetUp() override
    {
        SceneDataTest::SetUp();
        TextureCache::create();
        MeshCache::create();
        MaterialCache::create();
        previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dataDir() + "/.."));
    }
    void TearDown() override
    {
        // The caches go before the base teardown, while the context that their textures and meshes
        // belong to is still current.
        TextureCache::destroy();
        MeshCache::destroy();
        MaterialCache::destroy();
        QDir::setCurrent(previous);
        SceneDataTest::TearDown();
    }
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    QString previous;
};

TEST_F(SceneRenderObjectTest, TheFiveRenderObjectsLoadWithTheRealCaches)
{
    // Starts capturing before the first load, so that a message from any of the five objects fails
    // the test at the end.
    vantorel::test::LogCapture log;
    const struct {
        const char *file;
        bool shared;
        bool textured;
    } cases[] = {{"data/renderObjects/sphere.renderObject", false, false},
                 {"data/renderObjects/cerberus.renderObject", true, true},
                 {"data/renderObjects/sphere_gold.renderObject", true, true},
                 {"data/renderObjects/sphere_rusted_iron.renderObject", true, true},
                 {"data/renderObjects/sphere_plastic.renderObject", true, true}};
    for (const auto &c : cases) {
        // Each object is gone before the sizes are read below, so those count what the caches
        // themselves keep.
        RenderObject object;
        ASSERT_TRUE(object.load(c.file, c.shared)) << c.file;
        ASSERT_NE(object.material, nullptr);
        EXPECT_EQ(object.material->textured, c.textured) << c.file;
        if (c.textured) {
            EXPECT_NE(object.material->albedoMap, nullptr);
            EXPECT_NE(object.material->normalMap, nullptr);
            EXPECT_NE(object.material->compositeMap, nullptr);
        }
    }
    EXPECT_EQ(log.entries(), std::vector<std::string>{});
    EXPECT_EQ(MeshCache::instance()->size(), 2u);     // the sphere is shared by four objects
    EXPECT_EQ(MaterialCache::instance()->size(), 4u); // the grid sphere's material is private
    // Four textured materials with three maps each.
    EXPECT_EQ(TextureCache::instance()->size(), 12u);
}

// A 1x1 RGBA8 texture file holding one texel.
void writeTexel(const std::string &path, texcontainer::Format format, uint8_t r, uint8_t g, uint8_t b)
{
    // The bytes are stored as given. The format only tells a reader whether to take them as sRGB
    // or as linear values.
    texcontainer::TextureData t(texcontainer::TARGET_2D, format, texcontainer::Extent{1, 1, 1}, 1, 1, 1);
    const uint8_t texel[4] = {r, g, b, 255};
    std::memcpy(t.data(0, 0, 0), texel, 4);
    ASSERT_TRUE(texcontainer::saveFile(t, path));
}

TEST_F(SceneRenderObjectTest, NormalMapGreenTiltsTowardsTheTextureRowsOnTheShowcaseSpheres)
{
    // A map tilted along +green, drawn with the scene's sphere and geometry-pass shaders in the
    // showcase spheres' orientation: the bitangent (rows, top row at the upper pole) points
    // down at the front, so the G-buffer normal must lean downwards.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    writeTexel(d + "/albedo.ktx", texcontainer::FORMAT_RGBA8_SRGB_PACK8, 200, 200, 200);
    // A byte b decodes to b / 127.5 - 1: 204 gives 0.6, 230 gives 0.804 and 128 gives 0.004, close
    // to a unit vector.
    writeTexel(d + "/normal.ktx", texcontainer::FORMAT_RGBA8_UNORM_PACK8, 128, 204, 230); // (0, 0.6, 0.8)
    writeTexel(d + "/composite.ktx", texcontainer::FORMAT_RGBA8_UNORM_PACK8, 255, 128, 0);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded. The shader paths are relative and need the fixture's working directory.
    std::ofstream(d + "/tilt.material")
        << "<Material><Name>tilt</Name><Type>Deferred_Textured</Type><Albedo>" << d << "/albedo.ktx</Albedo><Normal>"
        << d << "/normal.ktx</Normal><Composite>" << d << "/composite.ktx</Composite>"
        << "<Vert>data/shaders/geometry.vert</Vert><Frag>data/shaders/geometry_textured.frag</Frag></Material>\n";
    std::ofstream(d + "/tilt.renderObject")
        << "<RenderObject><Mesh>data/meshes/sphere.glb</Mesh><Material>" << d << "/tilt.material</Material></RenderObject>\n";

    RenderObject sphere;
    ASSERT_TRUE(sphere.load((d + "/tilt.renderObject").c_str(), true));
    // The rotation acts first: a quarter turn about x takes the model's +y to +z, towards the
    // camera, and its +z to -y. The sphere then moves 4 units in front of the camera.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -4)) *
                            glm::rotate(glm::mat4(1.0f), 1.5708f, glm::vec3(1, 0, 0));
    sphere.model = model;
    // With an identity view, world and view space agree, so the expected normal is the same in
    // either.
    const glm::mat4 proj = glm::perspective(0.8f, 1.0f, 0.1f, 10.0f), view(1.0f);

    // An odd size puts the centre of pixel 16 at 16.5 / 33, exactly half way, so the pixel read
    // below looks straight along the view axis. The three colour targets take the geometry pass's
    // outputs.
    target(33, 33, 3, true);
    // Without the depth test the far side of the sphere could overwrite the front at the pixel
    // that is read.
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sphere.draw(glm::value_ptr(proj), glm::value_ptr(view));
    glDisable(GL_DEPTH_TEST);
    std::vector<float> n(4);
    glReadBuffer(GL_COLOR_ATTACHMENT1); // the G-buffer's normal target
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_FLOAT, n.data());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glUseProgram(0);
    EXPECT_NEAR(n[0], 0.0f, 0.05f);
    // At the front the surface normal is +z and the bitangent -y, so 0.6 along the bitangent and
    // 0.8 along the normal give (0, -0.6, 0.8). A flipped green channel would give +0.6, an
    // ignored map (0, 0, 1).
    EXPECT_NEAR(n[1], -0.6f, 0.05f);
    EXPECT_NEAR(n[2], 0.8f, 0.05f);
}

} // namespace
} // namespace scenegen
