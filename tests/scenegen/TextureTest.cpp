// Mip chains and texel encodings, and the material textures as the build wrote them.

#include "envmap/HalfFloat.h"
#include "SceneGenerator.h"
#include "SphereMaterials.h"
#include "SphereMesh.h"
#include "TextureEncoding.h"

#include "support/TestPaths.h"
#include "texcontainer/Loader.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <QTemporaryDir>

#include <squish.h>

#include <fstream>
#include <iterator>

namespace scenegen {
namespace {

// Checks the chain on small images whose averages can be worked out by hand: a colour ramp that is
// only averaged, and normals that must also be brought back to unit length.
TEST(MipChain, HalvesDownToOneTexelAveragingAndRenormalisingNormals)
{
    Image colour(8, 2), normal(4, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            colour.at(x, y) = glm::vec4(float(x + 8 * y) / 16.0f, 0.5f, 1.0f, 1.0f);
    const std::vector<Image> c = mipChain(colour, TextureKind::Colour);
    ASSERT_EQ(c.size(), 4u); // 8x2, 4x1, 2x1, 1x1
    EXPECT_EQ(c[1].width(), 4);
    EXPECT_EQ(c[1].height(), 1);
    EXPECT_EQ(c[3].width(), 1);
    // The first 2x2 block holds 0, 1, 8 and 9 sixteenths; their mean is 18 / 4 / 16, or 18 / 64.
    EXPECT_FLOAT_EQ(c[1].at(0, 0).r, (0.0f + 1.0f + 8.0f + 9.0f) / 64.0f);
    // The mean of all sixteen values 0 to 15 is 7.5, so the single texel shows that no texel was
    // lost or counted twice on the way down.
    EXPECT_FLOAT_EQ(c[3].at(0, 0).r, 7.5f / 16.0f);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            normal.at(x, y) = glm::vec4(glm::normalize(glm::vec3(x % 2 ? 0.6f : -0.6f, 0.0f, 0.8f)), 1.0f);
    const std::vector<Image> n = mipChain(normal, TextureKind::Normal);
    ASSERT_EQ(n.size(), 3u);
    // The plain average of the two tilts is (0, 0, 0.8); z reaches 1 only through renormalising.
    EXPECT_NEAR(n[1].at(0, 0).z, 1.0f, 1e-6f); // opposite tilts flatten to +z, at unit length
}

// A 16x8 image has the levels 16x8, 8x4, 4x2, 2x1 and 1x1. The last three are smaller than a 4x4
// BC1 block, and a block filled up with other colours would shift the flat colour there.
TEST(EncodeTexture, Bc1KeepsFlatColoursDownToTheOneTexelLevel)
{
    Image image(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.at(x, y) = glm::vec4(0.2f, 0.5f, 0.05f, 1.0f);
    const texcontainer::TextureData t =
        encodeTexture(mipChain(image, TextureKind::Linear), TextureKind::Linear, TextureStorage::Bc1);
    EXPECT_EQ(t.format(), texcontainer::FORMAT_RGB_DXT1_UNORM_BLOCK8);
    ASSERT_EQ(t.levels(), 5u);
    for (uint32_t level = 0; level < t.levels(); ++level) {
        const texcontainer::Extent e = t.extent(level);
        std::vector<uint8_t> rgba(size_t(e.x) * e.y * 4);
        squish::DecompressImage(rgba.data(), int(e.x), int(e.y), t.data(0, 0, level), squish::kDxt1);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // The inputs 0.2, 0.5 and 0.05 times 255 round to 51, 128 and 13. BC1 keeps red and
            // blue end points in 5 bits, in steps of about 8, hence a tolerance of 4.
            EXPECT_NEAR(rgba[i + 0], 51, 4) << "level " << level;
            EXPECT_NEAR(rgba[i + 1], 128, 4) << "level " << level;
            EXPECT_NEAR(rgba[i + 2], 13, 4) << "level " << level;
        }
    }
    const texcontainer::TextureData srgb =
        encodeTexture(mipChain(image, TextureKind::Colour), TextureKind::Colour, TextureStorage::Rgba8);
    EXPECT_EQ(srgb.format(), texcontainer::FORMAT_RGBA8_SRGB_PACK8);
    EXPECT_EQ(srgb.data(0, 0, 0)[1], 188); // 0.5 linear is 0.735 sRGB-encoded
}

// The expected header of one file; normal also turns on the check of every texel as a unit vector.
struct MaterialTextureCase {
    const char *file;
    texcontainer::Format format;
    uint32_t width, height;
    bool normal;
};

class GeneratedMaterialTexture : public ::testing::TestWithParam<MaterialTextureCase> {};

TEST_P(GeneratedMaterialTexture, HasItsFormatAndAFullMipChain)
{
    const MaterialTextureCase c = GetParam();
    const texcontainer::TextureData t = texcontainer::loadFile(vantorel::test::dataDir() + "/textures/" + c.file);
    // An empty result ends the test here, before the texel loop reads from the data.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.target(), texcontainer::TARGET_2D);
    EXPECT_EQ(t.format(), c.format);
    EXPECT_EQ(t.extent(0).x, c.width);
    EXPECT_EQ(t.extent(0).y, c.height);
    EXPECT_EQ(t.levels(), texcontainer::TextureData::maxLevels(t.extent(0)));
    if (c.normal) {
        // Unit tangent-space vectors with z towards the viewer.
        const uint8_t *p = t.data(0, 0, 0);
        int bad = 0;
        for (size_t i = 0; i < size_t(c.width) * c.height; ++i, p += 4) {
            // Maps the bytes 0 to 255 onto -1 to 1. Rounding moves a channel by at most 0.004, so
            // a length within 0.02 of 1 leaves room for it.
            const glm::vec3 n = glm::vec3(p[0], p[1], p[2]) / 127.5f - glm::vec3(1.0f);
            if (n.z <= 0.0f || std::fabs(glm::length(n) - 1.0f) > 0.02f)
                ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
}

using texcontainer::FORMAT_RGB_DXT1_SRGB_BLOCK8;
using texcontainer::FORMAT_RGB_DXT1_UNORM_BLOCK8;
using texcontainer::FORMAT_RGBA8_SRGB_PACK8;
using texcontainer::FORMAT_RGBA8_UNORM_PACK8;
INSTANTIATE_TEST_SUITE_P(
    Scene, GeneratedMaterialTexture,
    ::testing::Values(MaterialTextureCase{"gold_albedo.ktx", FORMAT_RGBA8_SRGB_PACK8, 1024, 512, false},
                      MaterialTextureCase{"gold_normal.ktx", FORMAT_RGBA8_UNORM_PACK8, 1024, 512, true},
                      MaterialTextureCase{"gold_composite.ktx", FORMAT_RGBA8_UNORM_PACK8, 1024, 512, false},
                      MaterialTextureCase{"rusted_iron_albedo.dds", FORMAT_RGB_DXT1_SRGB_BLOCK8, 1024, 512, false},
                      MaterialTextureCase{"rusted_iron_normal.dds", FORMAT_RGBA8_UNORM_PACK8, 1024, 512, true},
                      MaterialTextureCase{"rusted_iron_composite.dds", FORMAT_RGB_DXT1_UNORM_BLOCK8, 1024, 512, false},
                      MaterialTextureCase{"plastic_albedo.ktx", FORMAT_RGBA8_SRGB_PACK8, 1024, 512, false},
                      MaterialTextureCase{"plastic_normal.ktx", FORMAT_RGBA8_UNORM_PACK8, 1024, 512, true},
                      MaterialTextureCase{"plastic_composite.ktx", FORMAT_RGBA8_UNORM_PACK8, 1024, 512, false},
                      MaterialTextureCase{"raygun_albedo.ktx", FORMAT_RGB_DXT1_SRGB_BLOCK8, 2048, 2048, false},
                      MaterialTextureCase{"raygun_normal.ktx", FORMAT_RGBA8_UNORM_PACK8, 2048, 2048, true},
                      MaterialTextureCase{"raygun_composite.ktx", FORMAT_RGB_DXT1_UNORM_BLOCK8, 2048, 2048, false}));

// The grip band's hexagons close on themselves: every texel equals the texel one cell further on,
// across the texture's wrap (columns 1023 | 0, where the band's angle wraps too) as anywhere else,
// so no column of squeezed cells shows. Occlusion holds the cells' relief and no noise.
TEST(PlasticBand, ContinuesAcrossItsWrap)
{
    // The cell width must be a whole number of columns; a remainder would make the comparison one
    // cell further on drift out of step.
    ASSERT_EQ(kSphereTextureWidth % kPlasticBandCells, 0);
    const int cell = kSphereTextureWidth / kPlasticBandCells;
    const texcontainer::TextureData t = texcontainer::loadFile(vantorel::test::dataDir() + "/textures/plastic_composite.ktx");
    ASSERT_FALSE(t.empty());
    // The lookup below uses the constant as its row stride, so the file's real width has to match
    // it.
    ASSERT_EQ(t.extent(0).x, uint32_t(kSphereTextureWidth));
    const uint8_t *texels = t.data(0, 0, 0);
    // Reads the first channel, with columns wrapped. Adding the width before the remainder keeps
    // it positive for columns down to minus one width: column -1 becomes the last one.
    const auto occlusion = [&](int x, int y) {
        return int(texels[(size_t(y) * kSphereTextureWidth + size_t((x + kSphereTextureWidth) % kSphereTextureWidth)) * 4]);
    };

    int rows = 0, worst = 0, lowest = 255, highest = 0;
    for (int y = 0; y < kSphereTextureHeight; ++y) {
        // The height z is taken at u = 0 in the middle of the texel row and stands for the whole
        // row.
        const float z = sphereFrame(0.0f, (float(y) + 0.5f) / float(kSphereTextureHeight)).position.z;
        if (std::fabs(z) > 0.23f) // inside the band, clear of its rim
            continue;
        ++rows;
        // Starting one cell to the left visits each column once and puts the wrap first: column -1
        // is compared with column cell - 1.
        for (int x = -cell; x < kSphereTextureWidth - cell; ++x) {
            worst = std::max(worst, std::abs(occlusion(x, y) - occlusion(x + cell, y)));
            lowest = std::min(lowest, occlusion(x, y));
            highest = std::max(highest, occlusion(x, y));
        }
    }
    // This and the next check keep the test from passing on nothing, either because no row was in
    // the band or because the band is flat.
    EXPECT_GT(rows, 50);
    EXPECT_GT(highest - lowest, 40); // the grooves between the cells are there to compare
    // One step of 255 is left for rounding to 8 bits.
    EXPECT_LE(worst, 1);
}

// A file that cannot be opened gives an empty string, not an error, so callers have to check for
// that themselves.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Generation must be repeatable: a second run into an empty folder is compared byte by byte with
// the files in the build's data folder.
TEST(SceneGenerator, SecondRunGivesTheSameBytesAsTheBuildsRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(generateScene(dir.path().toStdString(), [&](const std::string &l) { lines.push_back(l); }, error)) << error;
    EXPECT_EQ(lines.size(), generatedFiles().size()); // one progress line per file
    const std::string built = vantorel::test::dataDir() + "/..";
    for (const std::string &file : generatedFiles()) {
        const std::string again = readAll(dir.path().toStdString() + "/" + file);
        // Without this check, two missing files would compare as equal.
        EXPECT_FALSE(again.empty()) << file;
        // Compared inside EXPECT_TRUE, so a mismatch does not print whole binary files.
        EXPECT_TRUE(again == readAll(built + "/" + file)) << file;
    }
}

// A regular file named data stands where the folder is needed, so generation must fail and name
// the file it could not write.
TEST(SceneGenerator, ReportsAnUnwritableFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    { std::ofstream(dir.path().toStdString() + "/data") << "a file where the data folder should go"; }
    std::string error;
    EXPECT_FALSE(generateScene(dir.path().toStdString(), [](const std::string &) {}, error));
    EXPECT_NE(error.find("data/textures/park_cubemap.ktx"), std::string::npos) << error;
}

} // namespace
} // namespace scenegen
