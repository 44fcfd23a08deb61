// vantorel-envmap end to end: a panorama in, a cube map file out in the format asked for; bad
// inputs and options give one line naming the file or option.
#include "PanoramaFiles.h"
#include "ToolRun.h"

#include "texcontainer/Format.h"
#include "texcontainer/Loader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

using vantorel::test::runTool;
using vantorel::test::ToolRun;

class EnvmapTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        envmap::Panorama sky{32, 16};
        for (float &v : sky.rgb)
            v = 0.5f;
        panorama = dir.filePath("sky.exr");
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out);
        QStringList args = {panorama, "--out", dir.filePath(c.out), "--size", "16"};
        if (c.format)
            args << "--format" << c.format;
        const ToolRun run = runTool("vantorel-envmap", args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const texcontainer::TextureData cube = texcontainer::loadFile(dir.filePath(c.out).toStdString());
        ASSERT_FALSE(cube.empty());
        EXPECT_EQ(cube.target(), texcontainer::TARGET_CUBE);
        EXPECT_EQ(cube.format(), c.expected);
        EXPECT_EQ(cube.extent(0).x, 16u);
        EXPECT_EQ(cube.levels(), 5u);
    }
}

TEST_F(EnvmapTool, BadInputsAndOptionsGiveOneLine)
{
    std::ifstream in(panorama.toStdString(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const QString truncated = dir.filePath("cut.exr");
    std::ofstream(truncated.toStdString(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // A header alone that declares 16384 x 8192 pixels: refused by its size, before 1.5 GB is allocated.
    const QString headerOnly = dir.filePath("header.hdr");
    std::ofstream(headerOnly.toStdString(), std::ios::binary)
        << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8192 +X 16384\n";
    const QString fifo = dir.filePath("fifo.hdr");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString zero = dir.filePath("zero.exr");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString out = dir.filePath("out.ktx");
    const struct {
        QStringList args;
        int exitCode;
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
        {{panorama}, 2, "--out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = runTool("vantorel-envmap", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::vector<std::string> errors = run.ownErrors("vantorel-envmap");
        ASSERT_EQ(errors.size(), 1u) << run.err;
        EXPECT_NE(errors[0].find(c.mentions.toStdString()), std::string::npos) << errors[0];
    }
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
