// The tools on a file system that fills up while they write: exit code 1, one line naming the
// file, no "wrote", and nothing left behind, not even the outputs that did fit. As root the test
// mounts a small tmpfs; otherwise it can only point the tools at /dev/full, which they refuse.
#include "ToolRun.h"

#include "texcontainer/Writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using vantorel::test::runTool;
using vantorel::test::ToolRun;

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

class OutputFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace texcontainer;
        // A 16 x 16 cube map for the bake: maps of 128² and 512² come out whatever its size.
        const TextureData cube(TARGET_CUBE, FORMAT_RGBA16_SFLOAT_PACK16, Extent{16, 16, 1}, 1, 6, 5);
        ASSERT_TRUE(saveFile(cube, dir.filePath("cube.ktx").toStdString(), Container::Ktx));
        full = dir.filePath("full");
        ASSERT_TRUE(QDir().mkpath(full));
        // 16 KiB: the render's 64 x 48 PNG (6 KiB) fits, its HDR target (24 KiB) does not; the bake's irradiance map
        // (768 KiB) does not either.
        mounted = ::geteuid() == 0 && run("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", full});
    }
    void TearDown() override
    {
        if (mounted)
            run("umount", {full});
    }

    void expectCleanFailure(const char *tool, const ToolRun &result, const QString &file)
    {
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        const std::vector<std::string> lines = result.ownErrors(tool);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        const std::string expected = std::string(tool) + ": cannot write " + file.toStdString() + ": "
            + (mounted ? "No space left on device" : "not a regular file");
        EXPECT_EQ(lines[0], expected);
        EXPECT_EQ(result.out.find("wrote"), std::string::npos) << result.out;
        if (mounted) {
            EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
    }

    QTemporaryDir dir;
    QString full;
    bool mounted = false;
};

TEST_F(OutputFailure, RenderLeavesNeitherPictureNorHdr)
{
    const QString png = mounted ? full + "/view.png" : QString("/dev/full");
    const QString hdr = mounted ? full + "/view.ktx" : dir.filePath("view.ktx");
    const ToolRun result = runTool("vantorel-render", {"--size", "64x48", "--out", png, "--hdr", hdr});
    expectCleanFailure("vantorel-render", result, mounted ? hdr : png);
    EXPECT_FALSE(QFile::exists(hdr));
}

TEST_F(OutputFailure, BakeLeavesNoMap)
{
    const QString maps = mounted ? full : QString("/dev/full");
    const ToolRun result = runTool("vantorel-bake", {dir.filePath("cube.ktx"), "--out-dir", maps});
    if (!mounted) {
        // /dev/full is no folder to put maps in: refused before anything is computed.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.ownErrors("vantorel-bake"),
                  std::vector<std::string>{"vantorel-bake: cannot create the folder /dev/full: a file of that name exists"});
        return;
    }
    expectCleanFailure("vantorel-bake", result, full + "/irradiance.ktx");
}

TEST_F(OutputFailure, EnvmapLeavesNoCubeMap)
{
    // A 4 x 2 panorama, stored flat; its 64 x 64 cube map (256 KiB) does not fit.
    const QString sky = dir.filePath("sky.hdr");
    std::ofstream(sky.toStdString(), std::ios::binary) << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 4\n"
                                                       << std::string(4 * 2 * 4, '\x80');
    QString cube = full + "/sky.ktx";
    if (!mounted) {
        cube = dir.filePath("full.ktx");
        ASSERT_TRUE(QFile::link("/dev/full", cube));
    }
    const ToolRun result = runTool("vantorel-envmap", {sky, "--out", cube, "--size", "64"});
    expectCleanFailure("vantorel-envmap", result, cube);
}

} // namespace
