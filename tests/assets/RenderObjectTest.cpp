/*
 * Loads render objects from files the fixture writes, then checks what they share, what they draw,
 * what they log on failure and which GL names they release. Meshes come from the mesh cache in
 * every case, while the second argument of load decides whether the material is the cached one or
 * the object's own. The three caches are global state reached through static functions, so tests
 * compare their sizes and pointers, and two tests destroy them. Checks of GL state unbind
 * programs, vertex arrays and framebuffers at the end so that nothing stays in use.
 */
#include "assets/RenderObject.h"

#include "assets/AssetFixture.h"
#include "assets/Material.h"
#include "assets/Mesh.h"
#include "gpu/Fbo.h"
#include "gpu/GlReadback.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "support/LogCapture.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using Log = std::vector<std::string>;
using Color = std::array<float, 3>;

// Column-major, as GL and glm store matrices: elements 12 to 14 are the translation. Passed for
// both matrices of draw, it leaves the placing of the quad to the object's model matrix alone.
const std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using RenderObjectTest = AssetTest;

// One file is loaded four times, twice with each flag. The mesh is the same object in all four,
// and only the material differs between shared and private loads.
TEST_F(RenderObjectTest, SharedMaterialsComeFromTheCachePrivateOnesDoNot)
{
    const std::string matPath = constantMaterial("plain.xml");
    const std::string file = renderObject("ball.renderObject", quad, matPath);
    RenderObject shared1, shared2, private1, private2;
    ASSERT_TRUE(shared1.load(file.c_str(), true));
    ASSERT_TRUE(shared2.load(file.c_str(), true));
    ASSERT_TRUE(private1.load(file.c_str(), false));
    ASSERT_TRUE(private2.load(file.c_str(), false));

    EXPECT_EQ(shared1.mesh, shared2.mesh);
    EXPECT_EQ(private1.mesh, shared1.mesh);
    EXPECT_EQ(MeshCache::instance()->size(), 1u);
    EXPECT_EQ(shared1.material, shared2.material);
    EXPECT_TRUE(shared1.sharedMaterial);
    EXPECT_FALSE(private1.sharedMaterial);
    EXPECT_EQ(MaterialCache::instance()->size(), 1u) << "private materials never enter the cache";
    EXPECT_NE(private1.material, private2.material);
    EXPECT_NE(private1.material, shared1.material);
    // Uniform values are stored in the program, so separate programs keep one private object's
    // upload from changing how another is drawn.
    EXPECT_NE(private1.material->shader->program, private2.material->shader->program);
    EXPECT_EQ(private1.material->path, matPath);

    // Only private1 may change: private2 keeps roughness 0 and the shared material stays black,
    // the values both were loaded with. The numbers are exact in binary, so they can be compared
    // with ==.
    private1.setMaterialParams(0.25f, 1.0f, {0.5f, 0.25f, 0.125f});
    EXPECT_EQ(private1.material->roughness, 0.25f);
    EXPECT_EQ(private1.material->metallic, 1.0f);
    EXPECT_EQ(private1.material->albedoColor, (Color{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(private2.material->roughness, 0.0f);
    EXPECT_EQ(shared1.material->albedoColor, (Color{0, 0, 0}));

    // The next bind uploads the new values.
    private1.material->bind();
    const GLuint program = private1.material->shader->program;
    Color uploaded{};
    glGetUniformfv(program, glGetUniformLocation(program, "albedoColor"), uploaded.data());
    // Starts at a value the material never has. If the uniform were not found, the GL call would
    // raise an error and leave -1 here, and the check would fail.
    float roughness = -1.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "roughness"), &roughness);
    EXPECT_EQ(uploaded, (Color{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(roughness, 0.25f);
    glUseProgram(0);
}

// Draws the quad three times into a 4x4 texture and reads one pixel each time: in place, moved
// away by the model matrix, and brought back by the view matrix.
TEST_F(RenderObjectTest, DrawUsesTheMatricesAndTheModelAsStored)
{
    const std::string matPath = constantMaterial("plain.xml");
    RenderObject object;
    ASSERT_TRUE(object.load(renderObject("quad.renderObject", quad, matPath).c_str(), false));
    EXPECT_TRUE(object.model == glm::mat4(1.0f));
    object.setMaterialParams(0.5f, 0.0f, {1.0f, 0.5f, 0.25f});

    Texture color;
    ASSERT_TRUE(color.createDynamic(4, 4, 1, texcontainer::FORMAT_RGBA8_UNORM_PACK8, texcontainer::TARGET_2D,
                                    GL_NEAREST, GL_NEAREST, 0.0f, false));
    Fbo fbo;
    ASSERT_TRUE(fbo.attachTexture(&color));
    ASSERT_TRUE(fbo.create(false));
    fbo.bind();
    glViewport(0, 0, 4, 4);
    // Pixel (2, 2) has its centre at 2.5 / 4 x 2 - 1 = 0.25 in normalized coordinates on both
    // axes, close to the middle of the target.
    const auto centre = [] {
        std::array<std::uint8_t, 4> pixel{};
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    };

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    object.draw(kIdentity.data(), kIdentity.data());
    // The albedo arrives unlit: 1.0 becomes 255, 0.5 x 255 = 127.5 becomes 128 and 0.25 x 255 =
    // 63.75 becomes 64. Alpha 255 tells a drawn pixel from the cleared one.
    EXPECT_EQ(centre(), (std::array<std::uint8_t, 4>{255, 128, 64, 255}));

    // Moved out of the view volume after loading: the next draw uses the new matrix.
    object.model[3][2] = 5.0f;
    // With identity matrices, depth 5 lies outside the -1 to 1 clip range. The quad is clipped
    // away and the pixel keeps the clear colour.
    glClear(GL_COLOR_BUFFER_BIT);
    object.draw(kIdentity.data(), kIdentity.data());
    EXPECT_EQ(centre(), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    // A view matrix that moves it back in.
    std::array<float, 16> view = kIdentity;
    // Element 14 is the translation in z, so 5 - 5 = 0 puts the quad back at its first depth and
    // the first colour is expected again.
    view[14] = -5.0f;
    glClear(GL_COLOR_BUFFER_BIT);
    object.draw(kIdentity.data(), view.data());
    EXPECT_EQ(centre(), (std::array<std::uint8_t, 4>{255, 128, 64, 255}));
    glUseProgram(0);
    glBindVertexArray(0);
    // Unbound before the locals go. They are destroyed in reverse order, so the framebuffer goes
    // before the texture attached to it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// One run of the whole failure table: the flag is passed to load, and the name becomes the suffix
// of the test's name.
struct FailureCase {
    const char *name;
    bool sharedMaterial;
};

class RenderObjectFailure : public AssetTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure row, with the whole chain of entries its components log.
TEST_P(RenderObjectFailure, EachRowLogsItsChain)
{
    const bool shared = GetParam().sharedMaterial;
    const std::string goodMaterial = constantMaterial("plain.xml");
    const std::string missingFile = tree.path("missing.renderObject");
    // Neither element is closed, so the file opens but does not parse.
    const std::string malformed = tree.write("malformed.renderObject", "<RenderObject><Mesh>");
    const std::string missingMesh = tree.path("meshes/missing.obj");
    const std::string missingMaterial = tree.path("missing.xml");
    // The vertex shader path is the fixture's own and only the fragment file is missing, so the
    // failure comes from loading the shader and not from reading the material.
    const std::string brokenMaterial = material("broken.xml", "<Vert>" + vert + "</Vert><Frag>nowhere.frag</Frag>");
    const std::string noMesh = tree.write("nomesh.renderObject",
                                          "<RenderObject><Material>" + goodMaterial + "</Material></RenderObject>");
    // Entries are compared as whole strings, so the double space and the trailing space and
    // newline are part of the expected text.
    const std::string meshError = "ERROR::ASSIMP::  Unable to open file \"" + missingMesh + "\". \n";

    // meshSet tells how far load got. The mesh is loaded before the material, so a material
    // failure leaves the mesh pointer set.
    struct Row {
        std::string file;
        Log log;
        bool meshSet;
    };
    // Entries are listed in the order they are logged, innermost component first. A bad shader,
    // for example, is reported by the shader, then by the material, then by the caller that asked
    // for the material. The same rows hold for shared and private materials.
    const std::vector<Row> rows = {
        {missingFile, {"Failed to open render object file:  " + missingFile}, false},
        {malformed, {"Failed to set xml content:  " + malformed}, false},
        {renderObject("a.renderObject", missingMesh, goodMaterial),
         {meshError, "Failed to open mesh file:  " + missingMesh},
         false},
        // Without a "Mesh" element the mesh cache is asked for the empty path.
        {noMesh, {"ERROR::ASSIMP::  Unable to open file \"\". \n", "Failed to open mesh file:  "}, false},
        {renderObject("b.renderObject", quad, missingMaterial),
         {"Failed to open material file:  " + missingMaterial, "Failed to open material file:  " + missingMaterial},
         true},
        {renderObject("c.renderObject", quad, brokenMaterial),
         {"Error loading shader file", "Failed to create shader, material file:  " + brokenMaterial,
          "Failed to open material file:  " + brokenMaterial},
         true},
    };
    for (const Row &row : rows) {
        // A new capture for each row keeps the entries of one failure out of the next row's
        // comparison.
        LogCapture log;
        RenderObject object;
        EXPECT_FALSE(object.load(row.file.c_str(), shared));
        EXPECT_EQ(log.entries(), row.log) << row.file;
        // The flag is stored even when load fails.
        EXPECT_EQ(object.sharedMaterial, shared);
        EXPECT_EQ(object.mesh != nullptr, row.meshSet) << row.file;
        // A failed mesh ends the load, so no material is ever assigned.
        if (!row.meshSet) {
            EXPECT_EQ(object.material, nullptr) << row.file;
        }
        // A failed object draws nothing and does not crash.
        object.draw(kIdentity.data(), kIdentity.data());
    }
    // A material that failed to load must leave no entry behind, even when it was asked for as
    // shared.
    EXPECT_EQ(MaterialCache::instance()->size(), 0u);
}

// The generator turns each case into a readable test name. GoogleTest needs these to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, RenderObjectFailure,
                         ::testing::Values(FailureCase{"SharedMaterial", true}, FailureCase{"PrivateMaterial", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RenderObjectTest, DestroyingCachesThenObjectsReleasesEveryName)
{
    const std::string textured = texturedMaterial("wood.xml");
    const std::string constant = constantMaterial("plain.xml");
    // The names are copied out because the objects holding them are gone by the time they are
    // checked.
    std::vector<GLuint> programs, textures, buffers, arrays;
    {
        // All three objects outlive the caches and are destroyed at the closing brace. The failed
        // one belongs here too, since it holds a mesh without having a material.
        RenderObject shared, privateOne, failed;
        ASSERT_TRUE(shared.load(renderObject("s.renderObject", quad, textured).c_str(), true));
        ASSERT_TRUE(privateOne.load(renderObject("p.renderObject", quad, constant).c_str(), false));
        LogCapture quiet;
        EXPECT_FALSE(failed.load(renderObject("f.renderObject", quad, tree.path("none.xml")).c_str(), false));
        for (const RenderObject *o : {&shared, &privateOne})
            programs.push_back(o->material->shader->program);
        for (const Texture *t : {shared.material->albedoMap, shared.material->normalMap, shared.material->compositeMap})
            textures.push_back(t->id);
        // Both loaded objects use the same cached mesh, so one set of names covers them.
        buffers = {shared.mesh->vbo, shared.mesh->ebo};
        arrays = {shared.mesh->vao};

        // The renderer's order: the caches go first, the render objects after them.
        TextureCache::destroy();
        MeshCache::destroy();
        MaterialCache::destroy();
        EXPECT_EQ(TextureCache::instance(), nullptr);
        // The first program belongs to the cached material and goes with its cache, although the
        // shared object is still in scope.
        EXPECT_FALSE(glIsProgram(programs[0]));
        EXPECT_TRUE(glIsProgram(programs[1])) << "a private material lives as long as its object";
    }
    // A program deleted while current would still answer to glIsProgram, so the bindings are
    // cleared before the final checks.
    glBindVertexArray(0);
    glUseProgram(0);
    for (GLuint name : programs)
        EXPECT_FALSE(glIsProgram(name));
    for (GLuint name : textures)
        EXPECT_FALSE(glIsTexture(name));
    for (GLuint name : buffers)
        EXPECT_FALSE(glIsBuffer(name));
    for (GLuint name : arrays)
        EXPECT_FALSE(glIsVertexArray(name));
}

// With no cache instances, the static get functions return null and load stops at the mesh. The
// single log entry shows this: there is no importer error before it and no material error after
// it.
TEST_F(RenderObjectTest, WithoutCachesLoadingFailsSafely)
{
    TextureCache::destroy();
    MeshCache::destroy();
    MaterialCache::destroy();
    const std::string file = renderObject("r.renderObject", quad, constantMaterial("plain.xml"));
    LogCapture log;
    RenderObject object;
    EXPECT_FALSE(object.load(file.c_str(), true));
    EXPECT_EQ(log.entries(), Log{"Failed to open mesh file:  " + quad});
    EXPECT_EQ(MeshCache::get(quad.c_str()), nullptr);
    EXPECT_EQ(MaterialCache::get(file.c_str()), nullptr);
}

} // namespace
