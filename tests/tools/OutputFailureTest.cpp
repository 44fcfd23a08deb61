// The tools' outputs when writing them fails part way: a rename refused at each position of the
// commit, a signal before the renames or during them, a full disk, a read-only folder. Each tool
// runs as built, with faults the file system would give only by bad luck planted by a preloaded
// library (OutputFaultShim.cpp). Afterwards the folder holds the previous files untouched or the
// new ones complete, and nothing else: no temporary file, no previous file kept aside, no folder
// the run made. Full and read-only file systems are small tmpfs mounts, so those rows need root.
#include "ToolRun.h"

#include "texcontainer/Loader.h"
#include "texcontainer/Writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vantorel::test::runTool;
using vantorel::test::ToolRun;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList everything(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray previousBytes(const QString &name) { return "previous " + name.toUtf8(); }

// The tools, their arguments for an output folder, and the files they write there.
struct Tool {
    const char *name;
    QStringList (*arguments)(const QString &inputs, const QString &folder);
    QStringList outputs;
};

const Tool kBake{"vantorel-bake",
                 [](const QString &inputs, const QString &folder) {
                     return QStringList{inputs + "/cube.ktx", "--out-dir", folder};
                 },
                 {"brdf.ktx", "irradiance.ktx", "prefilter.ktx"}};
const Tool kRender{"vantorel-render",
                   [](const QString &, const QString &folder) {
                       return QStringList{"--size", "64x48", "--out", folder + "/view.png", "--hdr", folder + "/view.ktx"};
                   },
                   {"view.ktx", "view.png"}};
const Tool kEnvmap{"vantorel-envmap",
                   [](const QString &inputs, const QString &folder) {
                       return QStringList{inputs + "/sky.hdr", "--out", folder + "/sky.ktx", "--size", "64"};
                   },
                   {"sky.ktx"}};

bool completeOutput(const QString &file)
{
    if (file.endsWith(".png"))
        return !QImage(file).isNull();
    return !texcontainer::tryLoadFile(file.toStdString()).texture.empty();
}

class OutputFailure : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        using namespace texcontainer;
        // A 16 x 16 cube map for the bake: maps of 128² and 512² come out whatever its size.
        const TextureData cube(TARGET_CUBE, FORMAT_RGBA16_SFLOAT_PACK16, Extent{16, 16, 1}, 1, 6, 5);
        ASSERT_TRUE(saveFile(cube, dir->filePath("cube.ktx").toStdString(), Container::Ktx));
        // A 4 x 2 panorama, stored flat.
        std::ofstream(dir->filePath("sky.hdr").toStdString(), std::ios::binary)
            << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 4\n" << std::string(4 * 2 * 4, '\x80');
    }
    static void TearDownTestSuite() { dir.reset(); }

    void TearDown() override
    {
        for (auto mount = mounts.rbegin(); mount != mounts.rend(); ++mount)
            run("umount", {*mount});
    }

    // A fresh folder for one case; a tmpfs of `kilobytes` when that is not 0 (root only).
    QString folder(const QString &name, int kilobytes = 0)
    {
        const QString path = dir->filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        if (kilobytes > 0) {
            EXPECT_TRUE(run("mount", {"-t", "tmpfs", "-o", QString("size=%1k").arg(kilobytes), "tmpfs", path}));
            mounts.push_back(path);
        }
        return path;
    }

    static void writePrevious(const QString &folder, const QStringList &names)
    {
        for (const QString &name : names) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(previousBytes(name));
        }
    }

    // The shim, counting the calls on files in `folder`, and the variables that plan its faults.
    static QProcessEnvironment faults(const QString &folder, const QStringList &plan)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", VANTOREL_OUTPUT_FAULT_SHIM);
        // The shim comes before the sanitizer's runtime in the list of libraries.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        environment.insert("VANTOREL_FAULT_DIR", folder + "/");
        for (const QString &variable : plan)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        return environment;
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    std::vector<QString> mounts;
};

TEST_F(OutputFailure, EveryFaultLeavesThePreviousFilesOrTheNewOnesAndNothingElse)
{
    const bool root = ::geteuid() == 0;
    enum Outcome { Previous, New, NoFolder };
    enum Disk { Plain, Full, ReadOnly };
    const struct {
        const Tool &tool;
        QStringList plan; // of the shim
        Disk disk;
        int exitCode; // -1: ended by the signal
        const char *message; // the tool's one line, "@" for the folder, "" for none
        Outcome outcome;
        bool freshFolder = false; // the output folder is one the run has to make (the bake)
    } cases[] = {
        {kBake, {"VANTOREL_FAIL_RENAME=1"}, Plain, 1, "cannot write @/irradiance.ktx: Input/output error", Previous},
        {kBake, {"VANTOREL_FAIL_RENAME=2"}, Plain, 1, "cannot write @/prefilter.ktx: Input/output error", Previous},
        {kBake, {"VANTOREL_FAIL_RENAME=3"}, Plain, 1, "cannot write @/brdf.ktx: Input/output error", Previous},
        {kBake, {"VANTOREL_FAIL_RENAME=3"}, Plain, 1, "cannot write @/new/maps/brdf.ktx: Input/output error", NoFolder,
         true},
        {kRender, {"VANTOREL_FAIL_RENAME=1"}, Plain, 1, "cannot write @/view.png: Input/output error", Previous},
        {kRender, {"VANTOREL_FAIL_RENAME=2"}, Plain, 1, "cannot write @/view.ktx: Input/output error", Previous},
        {kEnvmap, {"VANTOREL_FAIL_RENAME=1"}, Plain, 1, "cannot write @/sky.ktx: Input/output error", Previous},
        // Between writing and renaming: the temporary files go with the process.
        {kBake, {QString("VANTOREL_SIGNAL=%1@fsync:3").arg(SIGTERM)}, Plain, -1, "", Previous},
        {kBake, {QString("VANTOREL_SIGNAL=%1@fsync:3").arg(SIGTERM)}, Plain, -1, "", NoFolder, true},
        {kRender, {QString("VANTOREL_SIGNAL=%1@fsync:2").arg(SIGINT)}, Plain, -1, "", Previous},
        {kEnvmap, {QString("VANTOREL_SIGNAL=%1@fsync:1").arg(SIGHUP)}, Plain, -1, "", Previous},
        // During the renames: the commit finishes first.
        {kBake, {QString("VANTOREL_SIGNAL=%1@rename:2").arg(SIGTERM)}, Plain, -1, "", New},
        {kBake, {}, Full, 1, "cannot write @/irradiance.ktx: No space left on device", Previous},
        {kRender, {}, Full, 1, "cannot write @/view.ktx: No space left on device", Previous},
        {kEnvmap, {}, Full, 1, "cannot write @/sky.ktx: No space left on device", Previous},
        {kBake, {}, ReadOnly, 1, "cannot write @/irradiance.ktx: Read-only file system", Previous},
        {kRender, {}, ReadOnly, 1, "cannot write @/view.png: Read-only file system", Previous},
        {kBake, {}, Plain, 0, "", New},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString name = QString("case%1").arg(++number);
        SCOPED_TRACE(name.toStdString() + " " + c.tool.name + " " + c.plan.join(' ').toStdString());
        if (c.disk != Plain && !root)
            continue; // no tmpfs to fill or to make read-only
        // 32 KiB: the previous files (a page each) and the render's 64 x 48 PNG (6 KiB) fit, its HDR
        // target (24 KiB), the bake's irradiance map (768 KiB) and the 64² cube map (256 KiB) do not.
        const QString base = folder(name, c.disk == Plain ? 0 : 32);
        const QString out = c.freshFolder ? base + "/new/maps" : base;
        if (!c.freshFolder)
            writePrevious(out, c.tool.outputs);
        if (c.disk == ReadOnly) {
            ASSERT_TRUE(run("mount", {"-o", "remount,ro", base}));
        }
        const ToolRun result = runTool(c.tool.name, c.tool.arguments(dir->path(), out), faults(base, c.plan));

        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        const std::vector<std::string> lines = result.ownErrors(c.tool.name);
        if (*c.message) {
            ASSERT_EQ(lines.size(), 1u) << result.err;
            EXPECT_EQ(lines[0], c.tool.name + std::string(": ") + QString(c.message).replace("@", base).toStdString());
        } else {
            EXPECT_EQ(lines.size(), 0u) << result.err;
        }
        if (c.exitCode != 0) {
            EXPECT_EQ(result.out.find("wrote"), std::string::npos) << result.out;
        }
        if (c.outcome == NoFolder) {
            EXPECT_EQ(everything(base), QStringList());
            continue;
        }
        EXPECT_EQ(everything(out), c.tool.outputs);
        for (const QString &output : c.tool.outputs) {
            SCOPED_TRACE(output.toStdString());
            const QString file = out + "/" + output;
            if (c.outcome == Previous) {
                EXPECT_EQ(contents(file), previousBytes(output));
            } else {
                EXPECT_TRUE(completeOutput(file));
                struct stat status {};
                ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &status), 0);
                EXPECT_EQ(status.st_nlink, 1u) << "a previous file kept aside is still linked";
            }
        }
    }
}

// An output named through a symbolic link replaces the file the link names; the link stays, and a
// link to nothing yet makes the file it names.
TEST_F(OutputFailure, SymbolicLinksAreWrittenThrough)
{
    const QString links = folder("links"), files = folder("files");
    writePrevious(files, {"real.png"});
    ASSERT_TRUE(QFile::link(files + "/real.png", links + "/view.png"));
    ASSERT_TRUE(QFile::link("../files/sky.ktx", links + "/sky.ktx")); // relative, and to nothing yet
    const struct {
        const Tool &tool;
        QStringList arguments;
        QString link, file;
    } cases[] = {
        {kRender, {"--size", "32x16", "--out", links + "/view.png"}, links + "/view.png", files + "/real.png"},
        {kEnvmap, {dir->filePath("sky.hdr"), "--out", links + "/sky.ktx", "--size", "8"}, links + "/sky.ktx",
         files + "/sky.ktx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool.name);
        const ToolRun result = runTool(c.tool.name, c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(QFileInfo(c.link).canonicalFilePath(), QFileInfo(c.file).canonicalFilePath());
        EXPECT_TRUE(completeOutput(c.file));
    }
    EXPECT_EQ(everything(links), (QStringList{"sky.ktx", "view.png"}));
    EXPECT_EQ(everything(files), (QStringList{"real.png", "sky.ktx"}));
}

} // namespace
