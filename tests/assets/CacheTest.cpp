/*
 * Checks what the texture, mesh and material caches promise: one object per path string, no second
 * load for a known key, no trace of a failed load, and release of the GL objects when a cache is
 * destroyed. Each test starts with three empty caches and reads real files from the fixture tree.
 * The usual course is a first request, a change to the file, the spelling or the options, and
 * another request, after which pointers, cache sizes and captured log entries are compared.
 */
#include "assets/MaterialCache.h"
#include "assets/MeshCache.h"
#include "assets/TextureCache.h"

#include "assets/AssetFixture.h"
#include "gpu/GlCallCounter.h"
#include "gpu/Shader.h"
#include "support/LogCapture.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using Log = std::vector<std::string>;

using CacheTest = AssetTest;

TEST_F(CacheTest, SecondRequestIsServedWithoutTouchingTheFile)
{
    // A constant material requests no maps, so the texture cache ends with the albedo alone; a
    // textured one would bring it to three entries.
    const std::string matPath = constantMaterial("plain.xml");
    Texture *texture = TextureCache::get(albedo.c_str(), true, GL_LINEAR, GL_LINEAR, 0.0f, false);
    Mesh *mesh = MeshCache::get(quad.c_str());
    Material *material = MaterialCache::get(matPath.c_str());
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(material, nullptr);

    // With the files gone, a request that opened them would fail.
    for (const std::string &path : {albedo, quad, matPath})
        ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    LogCapture log;
    CallCounter<&glad_glGenTextures> textures;
    CallCounter<&glad_glGenBuffers> buffers;
    CallCounter<&glad_glCreateProgram> programs;
    EXPECT_EQ(TextureCache::get(albedo.c_str(), true, GL_LINEAR, GL_LINEAR, 0.0f, false), texture);
    EXPECT_EQ(MeshCache::get(quad.c_str()), mesh);
    EXPECT_EQ(MaterialCache::get(matPath.c_str()), material);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(textures.count() + buffers.count() + programs.count(), 0);
    EXPECT_EQ(TextureCache::instance()->size(), 1u);
    EXPECT_EQ(MeshCache::instance()->size(), 1u);
    EXPECT_EQ(MaterialCache::instance()->size(), 1u);
}

TEST_F(CacheTest, KeysAreExactByteStrings)
{
    // Every spelling names the same file on disk and yet is a key of its own.
    ASSERT_TRUE(QFile::link(QString::fromStdString(quad), QString::fromStdString(tree.path("meshes/QUAD.obj"))));
    const std::string relative = QDir::current().relativeFilePath(QString::fromStdString(quad)).toStdString();
    const std::string spellings[] = {
        quad,
        tree.path("meshes") + "//quad.obj",
        tree.path("meshes") + "/./quad.obj",
        tree.path("meshes/QUAD.obj"),
        relative,
        "./" + relative,
    };
    std::vector<Mesh *> meshes;
    for (const std::string &path : spellings) {
        Mesh *mesh = MeshCache::get(path.c_str());
        ASSERT_NE(mesh, nullptr) << path;
        EXPECT_EQ(mesh->path, path);
        // Comparing with all earlier meshes catches two spellings that share an entry wherever
        // they stand in the list.
        for (const Mesh *earlier : meshes)
            EXPECT_NE(mesh, earlier) << path;
        meshes.push_back(mesh);
    }
    EXPECT_EQ(MeshCache::instance()->size(), std::size(spellings));
    // Asking again for the fourth spelling still gives its own mesh, so the entries added later
    // did not displace it.
    EXPECT_EQ(MeshCache::get(spellings[3].c_str()), meshes[3]);
}

TEST_F(CacheTest, TheFirstTextureRequestDecidesTheOptions)
{
    LogCapture log;
    Texture *linear = TextureCache::get(albedo.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false);
    ASSERT_NE(linear, nullptr);
    // This request differs in every option, yet gets the first object, still UNORM and
    // nearest-filtered, with nothing logged. A caller can't rely on its options once the path is
    // cached.
    EXPECT_EQ(TextureCache::get(albedo.c_str(), true, GL_LINEAR, GL_LINEAR, 16.0f, true), linear);
    EXPECT_EQ(linear->format, texcontainer::FORMAT_RGBA8_UNORM_PACK8);
    EXPECT_EQ(linear->minFilter, unsigned(GL_NEAREST));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(CacheTest, FailuresAreNotRecordedAndRetry)
{
    const std::string late = tree.path("textures/late.ktx");
    const std::string lateMesh = tree.path("meshes/late.obj");
    LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(TextureCache::get(late.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false), nullptr);
        EXPECT_EQ(MeshCache::get(lateMesh.c_str()), nullptr);
    }
    const std::string meshError = "ERROR::ASSIMP::  Unable to open file \"" + lateMesh + "\". \n";
    // Two attempts leave two pairs of messages, so the second one really tried to load again
    // instead of answering from a remembered failure.
    EXPECT_EQ(log.entries(),
              (Log{"Failed to load texture:  " + late, meshError, "Failed to load texture:  " + late, meshError}));
    EXPECT_EQ(TextureCache::instance()->size(), 0u);
    EXPECT_EQ(MeshCache::instance()->size(), 0u);

    rgba8("textures/late.ktx", 1);
    tree.write("meshes/late.obj", kQuadObj);
    EXPECT_NE(TextureCache::get(late.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false), nullptr);
    EXPECT_NE(MeshCache::get(lateMesh.c_str()), nullptr);
}

TEST_F(CacheTest, EntriesAreDestroyedWithTheirCache)
{
    Texture *texture = TextureCache::get(albedo.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false);
    Mesh *mesh = MeshCache::get(quad.c_str());
    Material *material = MaterialCache::get(texturedMaterial("wood.xml").c_str());
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(material, nullptr);
    // The GL names are copied out now because the pointers dangle once the caches are gone.
    const GLuint textureName = texture->id, vao = mesh->vao, program = material->shader->program;
    EXPECT_EQ(TextureCache::instance()->size(), 3u) << "the material's maps join the one requested here";

    // The material still points to its maps when the textures go first, so destroying a material
    // must not use them.
    TextureCache::destroy();
    MeshCache::destroy();
    MaterialCache::destroy();
    glBindVertexArray(0);
    EXPECT_FALSE(glIsTexture(textureName));
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsProgram(program));

    // Outside the caches' lifetime a request is refused quietly, however often it comes.
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(TextureCache::instance(), nullptr);
        EXPECT_EQ(TextureCache::get(albedo.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false), nullptr);
        EXPECT_EQ(MeshCache::get(quad.c_str()), nullptr);
        EXPECT_EQ(MaterialCache::get(albedo.c_str()), nullptr);
        // Destroying a cache that does not exist must do nothing; TearDown relies on it after this
        // test, when the mesh and material caches are already gone.
        TextureCache::destroy();
    }
    EXPECT_TRUE(log.entries().empty());

    // A new span starts empty.
    TextureCache::create();
    ASSERT_NE(TextureCache::instance(), nullptr);
    EXPECT_EQ(TextureCache::instance()->size(), 0u);
}

} // namespace
