/*
 * Loads texture files written on the spot, or creates dynamic textures, and compares the resulting
 * Texture fields and OpenGL state with what went in. Pattern images are packed into a container,
 * loaded through loadFromFile(), and read back level by level. The readback helpers query the
 * texture bound to a target, so the tests lean on Texture leaving its new name bound on the
 * caller's active unit. Refused loads are checked for their log entry, their recorded reason and
 * leftover texture names. Inner blocks end a Texture's life early where its deletion is under
 * test.
 */
#include "gpu/Texture.h"

#include "gpu/ContainerFiles.h"
#include "gpu/GlCallCounter.h"
#include "gpu/FixtureTree.h"
#include "gpu/GlReadback.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"
#include "texcontainer/KtxWriter.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using namespace texcontainer;
using namespace vantorel::test;

// Enums outside the generated 4.1 core header.
constexpr GLenum kRgbaDxt1 = 0x83F1;
constexpr GLenum kSrgbAlphaDxt1 = 0x8C4D;
constexpr GLenum kRgbaBptc = 0x8E8C;
constexpr GLenum kImmutableLevels = 0x82DF; // GL 4.3 / ARB_texture_view, which llvmpipe has
constexpr std::uint32_t kDxt1 = 0x31545844;
constexpr std::uint32_t kDx10 = 0x30315844;
constexpr std::uint32_t kIdentity[4] = {0, 1, 2, 3};

using MipmapCounter = CallCounter<&glad_glGenerateMipmap>;

// Fixture with a scratch file tree and builders that write a small texture file and return its
// path. Those with an `out` parameter also hand back the source images for comparison with the
// readback.
class TextureTest : public GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        ASSERT_TRUE(tree.valid());
    }

    // An RGBA8 KTX file of w x h with the given faces and a full or shorter mipmap chain.
    std::string rgba8Ktx(const std::string &name, std::uint32_t w, std::uint32_t h, std::uint32_t faces,
                         std::uint32_t levels, Images *out = nullptr, GLenum format = GL_RGBA)
    {
        // Bytes per level at 4 bytes a texel, each side halving but never below 1. An 8x2 image
        // with 4 levels gives 64, 16, 8 and 4; without the clamp, the height would reach 0 at the
        // third level.
        std::vector<std::size_t> sizes;
        for (std::uint32_t l = 0; l < levels; ++l)
            sizes.push_back(std::size_t(std::max(w >> l, 1u)) * std::max(h >> l, 1u) * 4);
        Images images = patternImages(1, faces, sizes);
        const std::string path =
            tree.write(name, ktxFile({GL_UNSIGNED_BYTE, 1, format, GL_RGBA8, w, h, 0, 0, faces}, images));
        // The images are moved out only after the file has been built from them.
        if (out)
            *out = std::move(images);
        return path;
    }

    std::string dxt1Dds(const std::string &name, Images *out = nullptr)
    {
        // 'DXT1' reads as RGBA DXT1. 8x8, four levels: 4 blocks, then one block for each of 4x4, 2x2 and 1x1.
        Images images = patternImages(1, 1, {32, 8, 8, 8});
        // A DXT1 block covers 4x4 texels in 8 bytes, hence 32 bytes for level 0. The levels below
        // 4x4 still take a full block of 8.
        const std::string path = tree.write(name, ddsFile({8, 8, kDxt1, 0}, images));
        if (out)
            *out = std::move(images);
        return path;
    }

    std::string bptcDds(const std::string &name)
    {
        // A 4x4 image is exactly one block, and a BPTC block takes 16 bytes.
        return tree.write(name, ddsFile({4, 4, kDx10, 98}, patternImages(1, 1, {16})));
    }

    std::string halfFloatKtx(const std::string &name)
    {
        // 2x2 texels of four 2-byte channels make the 32 bytes.
        return tree.write(name, ktxFile({GL_HALF_FLOAT, 2, GL_RGBA, GL_RGBA16F, 2, 2, 0, 0, 1},
                                        patternImages(1, 1, {32})));
    }

    FixtureTree tree;
};

// Files that cannot be read as a texture must leave the object as if nothing had been loaded: no
// name, no format, no path. The log names the file, and the reason is kept in loadError.
TEST_F(TextureTest, UnreadableFilesAreRefused)
{
    // The header promises 64 x 64 x 4 = 16384 bytes, but only 64 bytes of texels follow. With the
    // 4-byte size field that KTX puts before a level, 68 bytes remain.
    const std::string truncated = tree.write(
        "truncated.ktx", ktxFile({GL_UNSIGNED_BYTE, 1, GL_RGBA, GL_RGBA8, 64, 64, 0, 0, 1}, patternImages(1, 1, {64})));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A loader that failed to recognise it would hang the test. /dev/zero is the opposite trap, a
    // source that never ends.
    ASSERT_EQ(::mkfifo(tree.path("fifo.ktx").c_str(), 0600), 0);
    const std::pair<std::string, const char *> paths[] = {
        {tree.path("missing.ktx"), "cannot open file"},
        {tree.write("empty.ktx", ""), "empty file"},
        {tree.write("text.ktx", "neither DDS, KMG nor KTX"), "not a DDS, KMG or KTX 1 file"},
        {truncated, "truncated texel data: needs 16384 bytes, has 68"},
        {tree.mkdir("folder.ktx"), "not a regular file"},
        {tree.path("fifo.ktx"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto &[path, reason] : paths) {
        LogCapture log;
        Texture texture;
        EXPECT_FALSE(texture.loadFromFile(path.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false));
        // There are two spaces before the path, one from the message literal and one added by the
        // log stream.
        EXPECT_EQ(log.entries(), std::vector<std::string>{"Failed to load texture:  " + path});
        EXPECT_EQ(texture.loadError, reason) << path;
        EXPECT_EQ(texture.id, 0u);
        EXPECT_EQ(texture.format, FORMAT_UNDEFINED);
        EXPECT_TRUE(texture.name.empty());
    }
}

// What OpenGL cannot store, or the caller cannot use, fails the load with the reason kept and no
// texture name left behind.
TEST_F(TextureTest, TexturesOpenGLCannotStoreOrTheCallerCannotUseAreRefused)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Writes a KTX file with one layer and one level through the library's own writer, which is
    // needed for formats and targets that the other builders do not cover.
    const auto file = [this](const char *name, Target target, Format format, Extent extent, std::uint32_t faces) {
        const std::vector<std::uint8_t> bytes = saveKtx(TextureData(target, format, extent, 1, faces, 1));
        return tree.write(name, std::string(bytes.begin(), bytes.end()));
    };
    // TARGET_INVALID stands for a caller that accepts any target. The message tells the two kinds
    // of refusal apart: "create" when OpenGL cannot store the texture, "load" when the file holds
    // another target than the one required. The wide image is a single texel high to keep it
    // small: with a limit of 16384 it takes 16385 x 4 = 65540 bytes.
    const struct {
        std::string path;
        GLenum minFilter;
        Target required;
        const char *message;
        std::string reason;
    } cases[] = {
        {file("wide.ktx", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {std::uint32_t(maxSize) + 1, 1, 1}, 1), GL_LINEAR,
         TARGET_INVALID, "Failed to create texture: ",
         "larger than this OpenGL's limit of " + std::to_string(maxSize) + " texels a side"},
        {file("uint.ktx", TARGET_2D, FORMAT_RGBA8_UINT_PACK8, {4, 4, 1}, 1), GL_LINEAR, TARGET_INVALID,
         "Failed to create texture: ", "integer format FORMAT_RGBA8_UINT_PACK8 with a linear filter"},
        {file("pvrtc.ktx", TARGET_2D, FORMAT_RGBA_PVRTC1_8X8_UNORM_BLOCK32, {8, 8, 1}, 1), GL_LINEAR, TARGET_INVALID,
         "Failed to create texture: ", "OpenGL refused the texture (error 0x500)"},
        {file("flat.ktx", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1), GL_LINEAR, TARGET_CUBE,
         "Failed to load texture: ", "holds a TARGET_2D texture, not a TARGET_CUBE"},
        {file("cube.ktx", TARGET_CUBE, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 6), GL_LINEAR, TARGET_2D,
         "Failed to load texture: ", "holds a TARGET_CUBE texture, not a TARGET_2D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        Texture texture;
        {
            // texture.id is 0 after a refusal, so names that were generated and then dropped can
            // only be found by recording glGenTextures itself.
            NameRecorder<&glad_glGenTextures> names;
            EXPECT_FALSE(texture.loadFromFile(c.path.c_str(), false, c.minFilter, GL_LINEAR, 0.0f, false, c.required));
        }
        EXPECT_EQ(log.entries(), std::vector<std::string>{c.message + (" " + c.path)});
        EXPECT_EQ(texture.loadError, c.reason);
        EXPECT_EQ(texture.id, 0u);
        for (GLuint name : NameRecorder<&glad_glGenTextures>::names())
            EXPECT_FALSE(glIsTexture(name)) << name;
        // OpenGL holds an error until it is read. The PVRTC case provokes 0x500 inside the load,
        // and if it stayed pending, later code would be blamed for it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // With a nearest filter an integer texture is complete and loads.
    Texture integer;
    EXPECT_TRUE(integer.loadFromFile(cases[1].path.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false));
}

TEST_F(TextureTest, FilesOfTwoGibibytesOrMoreAreRefusedUnread)
{
    // Sparse files: a valid KTX header followed by a hole, so nothing large is written.
    const std::string header = ktxFile({GL_UNSIGNED_BYTE, 1, GL_RGBA, GL_RGBA8, 1, 1, 0, 0, 1},
                                       patternImages(1, 1, {4}));
    // 2^31 is the first size that a signed 32-bit integer cannot hold. The second size is 2^32
    // plus the length of the small valid file, so cutting it to 32 bits would leave exactly that
    // length and the load would seem fine.
    for (const qint64 size : {qint64(1) << 31, (qint64(1) << 32) + qint64(header.size())}) {
        const std::string path = tree.write("huge" + std::to_string(size) + ".ktx", header);
        QFile file(QString::fromStdString(path));
        // Growing the file leaves its first bytes alone, so it still starts with a valid header
        // and size is the only ground for refusing it.
        ASSERT_TRUE(file.resize(size));
        LogCapture log;
        Texture texture;
        EXPECT_FALSE(texture.loadFromFile(path.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false));
        EXPECT_EQ(log.entries(), std::vector<std::string>{"Failed to load texture:  " + path});
        EXPECT_EQ(texture.id, 0u);
    }
}

// This refusal differs from those above: it comes after the texture name was made, and the object
// keeps the name, target and format. The name must still be deleted with the Texture.
TEST_F(TextureTest, RectangleTargetIsRefusedKeepingItsName)
{
    const std::string path =
        tree.write("rect.kmg", kmgFile(FORMAT_RGBA8_UNORM_PACK8, TARGET_RECT, 2, 2, 1, patternImages(1, 1, {16}),
                                       kIdentity));
    GLuint name = 0;
    {
        LogCapture log;
        Texture texture;
        EXPECT_FALSE(texture.loadFromFile(path.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, false));
        EXPECT_EQ(log.entries(), std::vector<std::string>{"Failed to create texture:  " + path});
        name = texture.id;
        EXPECT_NE(name, 0u);
        // glIsTexture is true only for a name that has been bound at least once, so the load got
        // as far as binding it.
        EXPECT_TRUE(glIsTexture(name));
        EXPECT_EQ(texture.target, TARGET_RECT);
        EXPECT_EQ(texture.format, FORMAT_RGBA8_UNORM_PACK8);
        EXPECT_EQ(texture.glFormat.internalFormat, unsigned(GL_RGBA8));
        // The call asked for GL_LINEAR, so GL_NEAREST here means that the requested filter was not
        // recorded.
        EXPECT_EQ(texture.minFilter, unsigned(GL_NEAREST));
        EXPECT_TRUE(texture.name.empty());
        // No immutable storage was allocated; the texture exists as a name with a target and
        // nothing more.
        EXPECT_FALSE(texParameter(GL_TEXTURE_RECTANGLE, GL_TEXTURE_IMMUTABLE_FORMAT));
    }
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureTest, KtxCubeMapUploadsEveryFaceAndLevel)
{
    Images images;
    const std::string path = rgba8Ktx("cube.ktx", 4, 4, 6, 3, &images);
    // A unit other than the default shows that loading uses whichever unit the caller has active
    // and does not switch away from it.
    glActiveTexture(GL_TEXTURE3);
    GLuint name = 0;
    {
        Texture texture;
        ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, false));
        name = texture.id;
        EXPECT_EQ(texture.name, path);
        // The level count of a loaded file is not recorded in this field and stays 0. Only
        // createDynamic() fills it in, as the dynamic tests show; for a file the count must be
        // asked of OpenGL.
        EXPECT_EQ(texture.levels, 0u);
        EXPECT_EQ(texture.target, TARGET_CUBE);
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_CUBE_MAP)), name);
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_IMMUTABLE_FORMAT), GL_TRUE);
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, kImmutableLevels), 3);
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL), 0);
        // The last level has index 2 because the file holds three: 4x4, 2x2 and 1x1.
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL), 2);
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        // An anisotropy of 0 was passed, and the parameter reads 1, which is OpenGL's initial
        // value.
        EXPECT_EQ(texParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1.0f);
        for (std::uint32_t face = 0; face < 6; ++face) {
            // The six face enums are consecutive, so adding the index to the positive X face
            // reaches each of them.
            const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
            EXPECT_EQ(levelParameter(faceTarget, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
            for (std::uint32_t level = 0; level < 3; ++level) {
                EXPECT_EQ(texImage(faceTarget, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE,
                                   images.at(0, face, level).size()),
                          images.at(0, face, level))
                    << "face " << face << " level " << level;
            }
        }
        // Left bound: a parameter set without binding reaches the new texture.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        // Unbinding and binding by name proves that the wrap mode went to this texture and not to
        // the default texture object of the unit.
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    }
    EXPECT_FALSE(glIsTexture(name));
    // The active unit is context state that outlives the Texture, so it is put back for whatever
    // runs next.
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(TextureTest, CompressedDdsUploadsEveryLevelWithItsByteSize)
{
    Images images;
    const std::string path = dxt1Dds("dxt1.dds", &images);
    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false));
    EXPECT_EQ(texture.format, FORMAT_RGBA_DXT1_UNORM_BLOCK8);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, kImmutableLevels), 4);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 3);
    for (GLint level = 0; level < 4; ++level) {
        // The driver must keep the block format on all levels. Had it decompressed them, the byte
        // comparison on the next line would mean nothing.
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT), GLint(kRgbaDxt1));
        EXPECT_EQ(compressedTexImage(GL_TEXTURE_2D, level), images.at(0, 0, std::uint32_t(level)))
            << "level " << level;
    }
}

// One texture target with its dimensions and expected level sizes. The length of `sizes` also sets
// how many levels the file has.
struct TargetCase {
    const char *name;
    Target target;
    GLenum glTarget;
    std::uint32_t width, height, depth, layers, faces;
    std::vector<std::size_t> sizes; // RGBA8 bytes of one image per level
};

// Adds the target parameter to the fixture, so the file tree and the GL context are prepared for
// each case as for the plain tests.
class TextureTargets : public TextureTest, public ::testing::WithParamInterface<TargetCase> {};

// Every target of the storage table, through KMG files (which store the target verbatim).
TEST_P(TextureTargets, EveryImageReadsBackAsStored)
{
    const TargetCase &c = GetParam();
    const Images images = patternImages(c.layers, c.faces, c.sizes);
    const std::string path = tree.write("t.kmg", kmgFile(FORMAT_RGBA8_UNORM_PACK8, c.target, c.width, c.height,
                                                          c.depth, images, kIdentity));
    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false));
    EXPECT_EQ(texture.target, c.target);
    EXPECT_EQ(texParameter(c.glTarget, GL_TEXTURE_IMMUTABLE_FORMAT), GL_TRUE);
    EXPECT_EQ(texParameter(c.glTarget, kImmutableLevels), GLint(c.sizes.size()));
    for (std::uint32_t level = 0; level < c.sizes.size(); ++level) {
        // OpenGL reads a cube map back one face at a time, through the face enums. The other
        // targets return a whole level in one call, cube arrays included.
        if (c.target == TARGET_CUBE) {
            for (std::uint32_t face = 0; face < 6; ++face)
                EXPECT_EQ(texImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE,
                                   c.sizes[level]),
                          images.at(0, face, level));
            continue;
        }
        // Layers (and the faces within each layer) follow each other as rows or slices.
        Bytes expected;
        // Builds the level in the order OpenGL returns it. For CubeArray at level 0 that is 2
        // layers of 6 faces of 16 bytes, 192 in all; the layer count stays the same on smaller
        // levels.
        for (std::uint32_t layer = 0; layer < c.layers; ++layer)
            for (std::uint32_t face = 0; face < c.faces; ++face)
                expected.insert(expected.end(), images.at(layer, face, level).begin(),
                                images.at(layer, face, level).end());
        EXPECT_EQ(texImage(c.glTarget, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, expected.size()), expected)
            << "level " << level;
    }
}

// The sizes follow from halving each dimension down to 1. Tex2D goes from 4x2 to 2x1 to 1x1, which
// is 32, 8 and 4 bytes; Tex3D halves its depth as well, so 2x2x2 takes 32 bytes and the next level
// 4.
INSTANTIATE_TEST_SUITE_P(
    Targets, TextureTargets,
    ::testing::Values(TargetCase{"Tex1D", TARGET_1D, GL_TEXTURE_1D, 8, 1, 1, 1, 1, {32, 16, 8, 4}},
                      TargetCase{"Tex1DArray", TARGET_1D_ARRAY, GL_TEXTURE_1D_ARRAY, 4, 1, 1, 3, 1, {16, 8, 4}},
                      TargetCase{"Tex2D", TARGET_2D, GL_TEXTURE_2D, 4, 2, 1, 1, 1, {32, 8, 4}},
                      TargetCase{"Tex2DArray", TARGET_2D_ARRAY, GL_TEXTURE_2D_ARRAY, 2, 2, 1, 2, 1, {16, 4}},
                      TargetCase{"Tex3D", TARGET_3D, GL_TEXTURE_3D, 2, 2, 2, 1, 1, {32, 4}},
                      TargetCase{"Cube", TARGET_CUBE, GL_TEXTURE_CUBE_MAP, 2, 2, 1, 1, 6, {16, 4}},
                      TargetCase{"CubeArray", TARGET_CUBE_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, 2, 2, 1, 2, 6, {16, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextureTest, OddRowsAreReadTightlyPacked)
{
    // 3x3 RGB8: rows of 9 bytes, which OpenGL's default unpack alignment would misread.
    const Images images = patternImages(1, 1, {27});
    const std::string path = tree.write(
        "rgb.kmg", kmgFile(FORMAT_RGB8_UNORM_PACK8, TARGET_2D, 3, 3, 1, images, {0, 1, 2, 5}));
    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false));
    // With the default alignment of 4, rows would be taken 12 bytes apart: the second would start
    // at byte 12 instead of 9, and the third would run past the 27 bytes.
    EXPECT_EQ(texImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, 27), images.at(0, 0, 0));
    // The unpack alignment applies to the whole context, so the load has to leave it at the
    // default that other uploads count on.
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 4);
}

// KTX 1 files of older tools store an unsized internal format: the texture gets the sized one
// OpenGL would choose for the data's type, and its texels read back as stored.
TEST_F(TextureTest, UnsizedKtxFormatsUploadAsTheirSizedOnes)
{
    // One unsized header with the sized format expected in its place. The read format and type
    // must match the file's texel layout, or the comparison would see converted values.
    struct Case {
        const char *name;
        KtxHeader header;
        std::size_t texelBytes;
        GLint storedAs;
        GLenum readFormat, readType;
    };
    // A luminance-alpha texture has no counterpart in the core profile, so its two channels are
    // kept as red and green in GL_RG8 and read back as GL_RG.
    const Case cases[] = {
        {"RGBA bytes", {GL_UNSIGNED_BYTE, 1, GL_RGBA, GL_RGBA, 4, 4, 0, 0, 1}, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {"RGB 5-6-5", {GL_UNSIGNED_SHORT_5_6_5, 2, GL_RGB, GL_RGB, 4, 4, 0, 0, 1}, 2, GL_RGB565, GL_RGB,
         GL_UNSIGNED_SHORT_5_6_5},
        {"RGBA half", {GL_HALF_FLOAT, 2, GL_RGBA, GL_RGBA, 4, 4, 0, 0, 1}, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {"luminance alpha", {GL_UNSIGNED_BYTE, 1, 0x190A, 0x190A, 4, 4, 0, 0, 1}, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The image is 4x4, so 16 texels: 64 bytes for RGBA bytes, 32 for 5-6-5 and 128 for half
        // floats.
        const Images images = patternImages(1, 1, {16 * c.texelBytes});
        const std::string path = tree.write("unsized.ktx", ktxFile(c.header, images));
        Texture texture;
        ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false)) << texture.loadError;
        glBindTexture(GL_TEXTURE_2D, texture.id);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.storedAs);
        EXPECT_EQ(texImage(GL_TEXTURE_2D, 0, c.readFormat, c.readType, images.at(0, 0, 0).size()), images.at(0, 0, 0));
    }
}

// The start of the name selects which file is written, so it is more than a label. The other
// fields give the srgb request and the formats expected from it.
struct SrgbCase {
    const char *name;
    bool srgb;
    Format format;
    GLenum internalFormat;
};

class TextureSrgb : public TextureTest, public ::testing::WithParamInterface<SrgbCase> {};

// Loads a file with or without the sRGB request and checks that the library format, the recorded
// OpenGL format and the driver's own answer agree.
TEST_P(TextureSrgb, SubstitutesOnlyTheListedFormats)
{
    const SrgbCase &c = GetParam();
    const std::string name = c.name;
    std::string path;
    // rfind() with position 0 matches only at the start of the string. A name that fits none of
    // the prefixes falls through to the BPTC file, so a new kind of file needs its own branch.
    if (name.rfind("Rgba8", 0) == 0)
        path = rgba8Ktx("f.ktx", 2, 2, 1, 1);
    else if (name.rfind("Bgra8", 0) == 0)
        path = tree.write("f.ktx", ktxFile({GL_UNSIGNED_BYTE, 1, GL_BGRA, GL_RGBA8, 2, 2, 0, 0, 1},
                                           patternImages(1, 1, {16})));
    else if (name.rfind("Dxt1", 0) == 0)
        path = dxt1Dds("f.dds");
    else if (name.rfind("HalfFloat", 0) == 0)
        path = halfFloatKtx("f.ktx");
    else
        path = bptcDds("f.dds");

    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(path.c_str(), c.srgb, GL_NEAREST, GL_NEAREST, 0.0f, false));
    EXPECT_EQ(texture.format, c.format);
    EXPECT_EQ(texture.glFormat.internalFormat, c.internalFormat);
    EXPECT_EQ(GLenum(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT)), c.internalFormat);
}

// RGBA8, BGRA8 and DXT1 switch to their sRGB forms on request. Half floats and BPTC keep their
// format even with the flag set, although OpenGL does have an sRGB BPTC format.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureSrgb,
    ::testing::Values(SrgbCase{"Rgba8Linear", false, FORMAT_RGBA8_UNORM_PACK8, GL_RGBA8},
                      SrgbCase{"Rgba8Srgb", true, FORMAT_RGBA8_SRGB_PACK8, GL_SRGB8_ALPHA8},
                      SrgbCase{"Bgra8Srgb", true, FORMAT_BGRA8_SRGB_PACK8, GL_SRGB8_ALPHA8},
                      SrgbCase{"Dxt1Linear", false, FORMAT_RGBA_DXT1_UNORM_BLOCK8, kRgbaDxt1},
                      SrgbCase{"Dxt1Srgb", true, FORMAT_RGBA_DXT1_SRGB_BLOCK8, kSrgbAlphaDxt1},
                      SrgbCase{"HalfFloatSrgb", true, FORMAT_RGBA16_SFLOAT_PACK16, GL_RGBA16F},
                      SrgbCase{"BptcSrgb", true, FORMAT_RGBA_BP_UNORM_BLOCK16, kRgbaBptc}),
    [](const auto &info) { return std::string(info.param.name); });

// A BGRA file gets red and blue exchanged through the texture's swizzle. Both the Texture's own
// record and the parameters set in OpenGL are checked.
TEST_F(TextureTest, SwizzlesComeFromTheTranslation)
{
    const std::string bgra = tree.write("bgra.ktx", ktxFile({GL_UNSIGNED_BYTE, 1, GL_BGRA, GL_RGBA8, 2, 2, 0, 0, 1},
                                                            patternImages(1, 1, {16})));
    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(bgra.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false));
    const std::array<std::uint32_t, 4> expected = {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
    EXPECT_EQ(texture.swizzles, expected);
    // Listed in the order R, G, B, A, the same as the swizzles array, so one index serves both.
    const GLenum names[] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GLenum(texParameter(GL_TEXTURE_2D, names[i])), expected[i]);
}

// First a load that keeps the file's mipmaps and sets anisotropy, then one that asks for the
// mipmaps to be generated anew. The difference is visible in level 2.
TEST_F(TextureTest, AnisotropyAndMipmapGeneration)
{
    Images images;
    const std::string path = rgba8Ktx("mips.ktx", 4, 4, 1, 3, &images);
    {
        Texture texture;
        ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_LINEAR, GL_LINEAR, 16.0f, false));
        EXPECT_EQ(texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT), 16.0f);
        // Without generation, the 1x1 level still holds the 4 bytes stored in the file.
        EXPECT_EQ(texImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, 4), images.at(0, 0, 2));
    }
    // A uniform level 0 makes every generated level the same colour, unlike the file's levels.
    for (Bytes &level : images.data[0][0])
        std::fill(level.begin(), level.end(), std::uint8_t(level.size() == 64 ? 200 : 10));
    // Level 0 is the only one of 64 bytes, so it is filled with 200 and the smaller levels with
    // 10.
    const std::string uniform =
        tree.write("uniform.ktx", ktxFile({GL_UNSIGNED_BYTE, 1, GL_RGBA, GL_RGBA8, 4, 4, 0, 0, 1}, images));
    MipmapCounter mipmaps;
    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(uniform.c_str(), false, GL_LINEAR, GL_LINEAR, 0.0f, true));
    EXPECT_EQ(mipmaps.count(), 1);
    // Averaging equal texels gives 200 again, while the file's own level 2 holds 10. Reading 200
    // shows that the generated level replaced the stored one.
    EXPECT_EQ(texImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, 4), Bytes(4, 200));
}

// With a single stored level, the maximum level must be 0. It is set even then, unlike for a
// dynamic texture with one level, which keeps OpenGL's default.
TEST_F(TextureTest, OneLevelFileHasMaxLevelZero)
{
    const std::string path = rgba8Ktx("one.ktx", 4, 4, 1, 1);
    Texture texture;
    ASSERT_TRUE(texture.loadFromFile(path.c_str(), false, GL_NEAREST, GL_NEAREST, 0.0f, false));
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 0);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, kImmutableLevels), 1);
}

// A dynamic texture gets storage without any file, so its path stays empty, but its level count is
// recorded. With one level there is nothing to generate and no maximum level to set.
TEST_F(TextureTest, DynamicTextureWithOneLevel)
{
    MipmapCounter mipmaps;
    glActiveTexture(GL_TEXTURE2);
    Texture texture;
    ASSERT_TRUE(texture.createDynamic(16, 8, 1, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_2D, GL_LINEAR, GL_NEAREST, 0.0f,
                                      false));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), texture.id);
    EXPECT_EQ(mipmaps.count(), 0);
    EXPECT_EQ(texture.levels, 1u);
    EXPECT_TRUE(texture.name.empty());
    EXPECT_EQ(texture.glFormat.internalFormat, unsigned(GL_RGBA16F));
    EXPECT_EQ(texture.glFormat.externalFormat, unsigned(GL_RGBA));
    EXPECT_EQ(texture.glFormat.type, unsigned(GL_HALF_FLOAT));
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT), GL_TRUE);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, kImmutableLevels), 1);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 1000); // OpenGL's default
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A), GL_ALPHA);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 8);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F);
    glActiveTexture(GL_TEXTURE0);
}

// 32 halves to 16, 8, 4, 2 and 1, so six levels are the full chain. Having more than one level
// brings a maximum level of 5 and a single mipmap generation, which covers the whole cube map.
TEST_F(TextureTest, DynamicCubeMapWithSixLevelsGeneratesMipmaps)
{
    MipmapCounter mipmaps;
    Texture texture;
    ASSERT_TRUE(texture.createDynamic(32, 32, 6, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_CUBE, GL_LINEAR_MIPMAP_LINEAR,
                                      GL_LINEAR, 16.0f, false));
    EXPECT_EQ(mipmaps.count(), 1);
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_CUBE_MAP)), texture.id);
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL), 5);
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, kImmutableLevels), 6);
    EXPECT_EQ(texParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT), 16.0f);
    for (GLenum face = 0; face < 6; ++face) {
        EXPECT_EQ(levelParameter(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_TEXTURE_WIDTH), 32);
        // Level 5 is 32 >> 5 = 1 texel wide, the end of the chain.
        EXPECT_EQ(levelParameter(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 5, GL_TEXTURE_WIDTH), 1);
    }
}

// Three failures that leave different states: a compressed format is turned down before anything
// is created, a 3D target fails after its name was made, and resizing needs a texture that exists.
TEST_F(TextureTest, DynamicTextureRefusals)
{
    LogCapture log;
    Texture compressed;
    EXPECT_FALSE(compressed.createDynamic(4, 4, 1, FORMAT_RGBA_DXT5_UNORM_BLOCK16, TARGET_2D, GL_LINEAR, GL_LINEAR,
                                          0.0f, false));
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Dynamic texture can not be a compressed format"});
    EXPECT_EQ(compressed.id, 0u);
    EXPECT_EQ(compressed.format, FORMAT_UNDEFINED);
    EXPECT_EQ(compressed.levels, 0u);

    log.clear();
    GLuint name = 0;
    {
        Texture volume;
        EXPECT_FALSE(volume.createDynamic(4, 4, 1, FORMAT_RGBA8_UNORM_PACK8, TARGET_3D, GL_LINEAR, GL_LINEAR, 0.0f,
                                          false));
        // This refusal logs nothing, so a caller learns of it only from the return value. The
        // failed resize below does log.
        EXPECT_TRUE(log.entries().empty());
        name = volume.id;
        EXPECT_TRUE(glIsTexture(name));
        EXPECT_FALSE(texParameter(GL_TEXTURE_3D, GL_TEXTURE_IMMUTABLE_FORMAT));

        // The name kept from the failed creation is enough for resize() to try again. It deletes
        // the old name, makes a new one, and fails for the same target.
        volume.resize(8, 8);
        EXPECT_EQ(log.entries(), std::vector<std::string>{"Failed to resize texture"});
        EXPECT_FALSE(glIsTexture(name));
        // Takes the replacement name, so that the check after the block covers the texture the
        // object owned last.
        name = volume.id;
    }
    EXPECT_FALSE(glIsTexture(name));

    log.clear();
    Texture never;
    never.resize(8, 8);
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Trying to resize a texture that has not been created"});
    // The refused resize must not generate a name on its own.
    EXPECT_EQ(never.id, 0u);
}

// Immutable storage cannot change size, so resizing replaces the texture object. Code that kept
// the old id must fetch it again, along with any framebuffer attachment made from it.
TEST_F(TextureTest, ResizeMakesANewNameWithTheSameParameters)
{
    Texture texture;
    ASSERT_TRUE(texture.createDynamic(16, 16, 3, FORMAT_RGBA8_SRGB_PACK8, TARGET_2D, GL_LINEAR_MIPMAP_NEAREST,
                                      GL_LINEAR, 8.0f, false));
    const GLuint old = texture.id;
    LogCapture log;
    // Installed after createDynamic(), so the single call counted below belongs to the resize.
    MipmapCounter mipmaps;
    texture.resize(40, 20);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_NE(texture.id, old);
    EXPECT_FALSE(glIsTexture(old));
    EXPECT_EQ(mipmaps.count(), 1);
    EXPECT_EQ(texture.format, FORMAT_RGBA8_SRGB_PACK8);
    EXPECT_EQ(texture.target, TARGET_2D);
    EXPECT_EQ(texture.levels, 3u);
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), texture.id);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 40);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 20);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_SRGB8_ALPHA8);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, kImmutableLevels), 3);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 2);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // Anisotropy is the exception: 8 was requested at creation, but the new name reads 1, OpenGL's
    // initial value. The filters, format, target and level count do carry over.
    EXPECT_EQ(texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1.0f);
}

} // namespace
