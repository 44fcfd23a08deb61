// vantorel-envmap end to end: a panorama in, a cube map file out in the format asked for; bad
// inputs and options give one line naming the file or option.
#include "PanoramaFiles.h"
#include "ToolRun.h"

#include "texcontainer/Format.h"
#include "texcontainer/Loader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

using vantorel::test::runTool;
using vantorel::test::ToolRun;

// Runs the built tools on a small panorama of one constant colour, so a right result is 0.5 in any
// texel whatever the projection, filter or format. Each test gets a fresh fixture: SetUp writes
// the panorama into a new temporary folder, the test runs tools on it through runTool, then judges
// exit codes, error lines and the files loaded back. Files that one run writes serve as inputs to
// later runs in the same test, so the order within a test matters.
class EnvmapTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twice as wide as high, the shape of a full panorama. 0.5 is a power of two, so half
        // floats and both packed formats hold it exactly.
        envmap::Panorama sky{32, 16};
        for (float &v : sky.rgb)
            v = 0.5f;
        panorama = dir.filePath("sky.exr");
        // A fatal failure here keeps the test body from running on a panorama that was not
        // written.
        ASSERT_TRUE(vantorel::test::writePanorama(sky, panorama.toStdString(), vantorel::test::PanoramaFile::ExrHalf));
    }

    QTemporaryDir dir;
    QString panorama;
};

TEST_F(EnvmapTool, WritesTheCubeInTheContainerAndFormatAsked)
{
    const struct {
        const char *out, *format;
        texcontainer::Format expected;
    } cases[] = {
        {"sky.ktx", nullptr, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16},
        {"sky.dds", "rg11b10f", texcontainer::FORMAT_RG11B10_UFLOAT_PACK32},
        {"sky9.ktx", "rgb9e5", texcontainer::FORMAT_RGB9E5_UFLOAT_PACK32},
    };
    // These cases must come first: the second table reads the sky.ktx and sky.dds made here. An
    // ASSERT that fails leaves the whole test, so that table never runs on missing files.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out);
        QStringList args = {panorama, "--out", dir.filePath(c.out), "--size", "16"};
        // A null format leaves the option out, so the first case checks the default, rgba16f.
        if (c.format)
            args << "--format" << c.format;
        const ToolRun run = runTool("vantorel-envmap", args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const texcontainer::TextureData cube = texcontainer::loadFile(dir.filePath(c.out).toStdString());
        ASSERT_FALSE(cube.empty());
        EXPECT_EQ(cube.target(), texcontainer::TARGET_CUBE);
        EXPECT_EQ(cube.format(), c.expected);
        EXPECT_EQ(cube.extent(0).x, 16u);
        // A full chain down to one texel: 16, 8, 4, 2, 1.
        EXPECT_EQ(cube.levels(), 5u);
    }
    // A cube map in is stored in the format asked for too, every level converted (it came back in
    // its own format, --format ignored); the same format given back is the same bytes.
    const struct {
        const char *in, *format, *out;
        texcontainer::Format expected;
    } cubes[] = {
        {"sky.ktx", "rg11b10f", "cube11.ktx", texcontainer::FORMAT_RG11B10_UFLOAT_PACK32},
        {"sky.dds", "rgba16f", "cube16.ktx", texcontainer::FORMAT_RGBA16_SFLOAT_PACK16},
        {"sky.ktx", "rgba16f", "same.ktx", texcontainer::FORMAT_RGBA16_SFLOAT_PACK16},
    };
    for (const auto &c : cubes) {
        SCOPED_TRACE(std::string(c.in) + " " + c.format);
        const ToolRun run = runTool("vantorel-envmap", {dir.filePath(c.in), "--out", dir.filePath(c.out), "--format", c.format});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const texcontainer::TextureData in = texcontainer::loadFile(dir.filePath(c.in).toStdString());
        const texcontainer::TextureData cube = texcontainer::loadFile(dir.filePath(c.out).toStdString());
        ASSERT_FALSE(cube.empty());
        EXPECT_EQ(cube.format(), c.expected);
        EXPECT_EQ(cube.levels(), 5u);
        // True only for the last case, rgba16f in and out. The other two change format and are
        // judged by their texels alone.
        if (in.format() == c.expected) {
            EXPECT_TRUE(cube == in);
        }
        // The constant 0.5 of the panorama, in every level's last texel.
        for (std::uint32_t level = 0; level < cube.levels(); ++level) {
            // The end of face 5's image less one texel. In rgba16f, level 0 has 16 x 16 x 8 = 2048
            // bytes, so the offset is 2040; at level 4 the image is a single texel and the offset
            // 0.
            const std::uint8_t *texel = cube.data(0, 5, level) + cube.imageSize(level) - texcontainer::blockSize(c.expected);
            float rgb[3] = {};
            if (c.expected == texcontainer::FORMAT_RGBA16_SFLOAT_PACK16) {
                std::uint16_t h[4];
                std::memcpy(h, texel, sizeof h);
                rgb[0] = glm::unpackHalf1x16(h[0]);
            } else {
                std::uint32_t packed;
                std::memcpy(&packed, texel, 4);
                rgb[0] = glm::unpackF2x11_1x10(packed).x;
            }
            // The 11-bit float just below 0.5 is 0.49609, off by 0.0039, and passes; the next one
            // above, 0.50781, does not.
            EXPECT_NEAR(rgb[0], 0.5f, 4e-3f) << level;
        }
    }
}

TEST_F(EnvmapTool, BadInputsAndOptionsGiveOneLine)
{
    std::ifstream in(panorama.toStdString(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const QString truncated = dir.filePath("cut.exr");
    // The temporary stream closes at the end of the statement, so the half file is on disk before
    // the tool runs.
    std::ofstream(truncated.toStdString(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // A header alone that declares 16384 x 8192 pixels: refused by its size, before 1.5 GB is allocated.
    const QString headerOnly = dir.filePath("header.hdr");
    std::ofstream(headerOnly.toStdString(), std::ios::binary)
        << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8192 +X 16384\n";
    const QString fifo = dir.filePath("fifo.hdr");
    // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so the
    // refusal has to rest on the file's type.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString zero = dir.filePath("zero.exr");
    // The link has an image's suffix but leads to a device that can be read without end.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString out = dir.filePath("out.ktx");
    const struct {
        QStringList args;
        // 1 for an input that cannot be used, 2 for an option that is wrong or missing.
        int exitCode;
        // A part of the line is enough. The 4294967280 bytes are the 14 levels from 8192 down to
        // 1: 89478485 texels a face, times 6 faces, times 8 bytes.
        QString mentions;
    } cases[] = {
        {{truncated, "--out", out}, 1, truncated},
        {{dir.filePath("missing.hdr"), "--out", out}, 1, dir.filePath("missing.hdr")},
        {{headerOnly, "--out", out},
         1,
         headerOnly + ": the Radiance header declares 16384 x 8192 pixels, more than the file's 52 bytes can hold"},
        {{fifo, "--out", out}, 1, fifo + ": not a regular file"},
        {{zero, "--out", out}, 1, zero + ": not a regular file"},
        {{panorama, "--out", dir.filePath("out.png")}, 2, "--out"},
        {{panorama, "--out", out, "--format", "bc6h"}, 2, "--format"},
        {{panorama, "--out", out, "--size", "0"}, 2, "--size"},
        // Cube maps of 4.3 GB and of 2 GiB and 113 bytes, which no tool would read: refused unmade.
        {{panorama, "--out", out, "--size", "8192"},
         2,
         "--size 8192 in rgba16f makes a cube map of 4294967280 bytes; files from 2 GiB up are not read"},
        {{panorama, "--out", out, "--size", "8192", "--format", "rgb9e5"}, 2, "--size 8192 in rgb9e5"},
        {{panorama}, 2, "--out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = runTool("vantorel-envmap", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::vector<std::string> errors = run.ownErrors("vantorel-envmap");
        // Fatal, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << run.err;
        EXPECT_NE(errors[0].find(c.mentions.toStdString()), std::string::npos) << errors[0];
    }
    // Nearly all the cases share this output path, so one check at the end shows that none of them
    // left a file there.
    EXPECT_FALSE(QFileInfo::exists(out));
}

// The other tools take the panorama itself and its conversion: the same cube either way (the
// frames are identical), the sky in the HDR target and the irradiance bake give its radiance.
TEST_F(EnvmapTool, TheOtherToolsTakeThePanoramaAndItsConversion)
{
    const QString converted = dir.filePath("sky.ktx");
    ASSERT_EQ(runTool("vantorel-envmap", {panorama, "--out", converted}).exitCode, 0);
    std::vector<texcontainer::TextureData> frames;
    for (const QString &environment : {panorama, converted}) {
        SCOPED_TRACE(environment.toStdString());
        // The suffix keeps the two targets apart, as exr_frame.ktx and ktx_frame.ktx.
        const QString hdr = dir.filePath(QFileInfo(environment).suffix() + "_frame.ktx");
        const ToolRun run = runTool(
            "vantorel-render",
            {"--size", "64x36", "--environment", environment, "--out", dir.filePath("frame.png"), "--hdr", hdr});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        frames.push_back(texcontainer::loadFile(hdr.toStdString()));
        ASSERT_FALSE(frames.back().empty());
    }
    // The sizes must agree before memcmp reads both buffers to the first one's length.
    ASSERT_EQ(frames[0].size(), frames[1].size());
    EXPECT_EQ(std::memcmp(frames[0].data(), frames[1].data(), frames[0].size()), 0);
    // The top row's left quarter (the last row stored) is sky.
    const auto *top = reinterpret_cast<const std::uint16_t *>(frames[0].data()) + 35 * 64 * 4;
    for (int x = 0; x < 16; ++x)
        ASSERT_NEAR(glm::unpackHalf1x16(top[x * 4]), 0.5f, 2e-3f) << x;

    const ToolRun bake = runTool("vantorel-bake", {panorama, "--out-dir", dir.filePath("maps")});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;
    const texcontainer::TextureData irradiance =
        texcontainer::loadFile(dir.filePath("maps/irradiance.ktx").toStdString());
    ASSERT_FALSE(irradiance.empty());
    const auto *texels = reinterpret_cast<const std::uint16_t *>(irradiance.data(0, 0, 0));
    // Green of 169 texels spread over the first face; 97 shares no factor with 128, so the samples
    // drift across the columns. A uniform sky of radiance 0.5 has irradiance 0.5 pi, so the
    // expected 0.5 means the map stores irradiance divided by pi.
    for (std::size_t i = 0; i < 128 * 128; i += 97)
        ASSERT_NEAR(glm::unpackHalf1x16(texels[i * 4 + 1]), 0.5f, 5e-3f) << i;

    const ToolRun bench =
        runTool("vantorel-bench",
                {"--frames", "1", "--precomputes", "1", "--environment", panorama, "--environment", converted});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    EXPECT_FALSE(bench.value("precompute_ms").empty()) << bench.out;
}

} // namespace
