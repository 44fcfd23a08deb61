// Every tool's command line run end to end: --help, and each wrong option or input ends with its
// exit code (2 usage, 1 failed) and exactly one line of the tool's own naming what is wrong.
#include "ToolRun.h"

#include "texcontainer/Writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantorel::test::runTool;
using vantorel::test::ToolRun;

// One scratch folder of prepared inputs serves the whole suite: it is filled before the first test
// and removed after the last. The case tables name its files as "@name", and the expand overloads
// turn those into full paths, both in the arguments and in the expected message. As the tests
// share the folder, output left behind by one could change what a later one sees; the UTF-8 test
// even requires "maps" to be empty.
class ToolErrors : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        using namespace texcontainer;
        // A well-formed container with the wrong kind of texture: one face where a cube map has
        // six. Loading it as an environment gets as far as the target check, so the expected
        // messages name TARGET_2D.
        const TextureData flat(TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, Extent{8, 8, 1}, 1, 1, 1);
        ASSERT_TRUE(saveFile(flat, path("flat.ktx").toStdString(), Container::Ktx));
        // Cube maps the precompute cannot filter (integer texels) or OpenGL cannot store (a scaled format).
        const TextureData integer(TARGET_CUBE, FORMAT_RGBA8_UINT_PACK8, Extent{8, 8, 1}, 1, 6, 1);
        ASSERT_TRUE(saveFile(integer, path("integer.ktx").toStdString(), Container::Ktx));
        // The two cube maps fail at different places. vantorel-envmap turns both away by their
        // texel format, while vantorel-bake names the linear filter for the integer one and
        // reports OpenGL's refusal for this one.
        const TextureData scaled(TARGET_CUBE, FORMAT_RGBA8_USCALED_PACK8, Extent{8, 8, 1}, 1, 6, 1);
        ASSERT_TRUE(saveFile(scaled, path("scaled.ktx").toStdString(), Container::Ktx));
        // Wrong by content, not by name: the .ktx ending is fine but the bytes match no known
        // container. The same file also stands in the way where a case needs a folder, as in
        // "@junk.ktx/maps".
        QFile junk(path("junk.ktx"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a texture container at all");
        // Panoramas whose headers claim a negative height and a shape far from 2:1.
        QFile negative(path("negative.hdr"));
        ASSERT_TRUE(negative.open(QIODevice::WriteOnly));
        // The header is the whole file. Its resolution line gives Y first, so the picture is 64
        // wide and -5 high, and the tool is expected to name that height rather than the absent
        // pixels.
        negative.write("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y -5 +X 64\n");
        QFile thin(path("thin.hdr"));
        ASSERT_TRUE(thin.open(QIODevice::WriteOnly));
        // The pixel data is complete, so that only the shape is left to complain about: 1 x 64
        // pixels of four bytes are 64 * 4 = 256 bytes. The width is 1/64 of the height, while the
        // accepted range is 1 to 4 times.
        thin.write(QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 64 +X 1\n") + QByteArray(64 * 4, '\x80'));
        ASSERT_TRUE(QDir().mkpath(path("folder.png")));
        // The link is called same.ktx and points at a.png, which need not exist. Both names have
        // the ending their option asks for, so the clash shows only when the link is followed.
        ASSERT_TRUE(QFile::link(path("a.png"), path("same.ktx")));
    }
    static void TearDownTestSuite() { dir.reset(); }

    // "@name" stands for a file of the scratch folder.
    static QString path(const QString &name) { return dir->filePath(name); }
    // Only a leading '@' is replaced, so options and plain values pass through as they are. An
    // empty argument has '\0' as its first character and stays an empty string, which the cases
    // for empty --hdr and --out-dir values rely on.
    static QStringList expand(const std::vector<const char *> &args)
    {
        QStringList out;
        for (const char *a : args)
            out << (a[0] == '@' ? path(a + 1) : QString(a));
        return out;
    }
    // Puts the full path in place of the first "@name" in an expected message; a message may
    // therefore hold one such name at most.
    static std::string expand(const char *text)
    {
        std::string s = text;
        const std::size_t at = s.find('@');
        if (at == std::string::npos)
            return s;
        // A name ends at the next space or colon, or with the text. In "cannot read @missing.hdr:
        // no such file", at is 12 and end is 24, so 24 - 12 - 1 = 11 characters make the name and
        // the colon stays. A slash does not end it, so "@missing/a.png" is taken whole.
        const std::size_t end = s.find_first_of(" :", at);
        const std::string name = s.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        return s.replace(at, name.size() + 1, path(QString::fromStdString(name)).toStdString());
    }

    // Static because GoogleTest builds a new fixture object for each test, while the files are to
    // be made once.
    static inline std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(ToolErrors, HelpDescribesEveryOptionAndExitsZero)
{
    const struct {
        const char *tool;
        // Words the help text must contain; those in capitals stand for arguments given without an
        // option name.
        std::vector<const char *> options;
    } tools[] = {
        {"vantorel-render",
         {"--size", "--camera", "--environment", "--frames", "--aa", "--lod", "--samples", "--view", "--out", "--hdr"}},
        {"vantorel-bake", {"ENVIRONMENT", "--out-dir"}},
        {"vantorel-bench", {"--frames", "--precomputes", "--aa", "--lod", "--samples", "--environment"}},
        {"vantorel-envmap", {"IN", "--out", "--size", "--format"}},
        {"vantorel-scenegen", {"OUTDIR"}},
        {"vantorel-texinfo", {"FILE..."}},
    };
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        const ToolRun run = runTool(t.tool, {"--help"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // rfind with position 0 can match only at the very start, so this tests for a prefix
        // without searching the rest.
        EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        for (const char *option : t.options)
            EXPECT_NE(run.out.find(option), std::string::npos) << option << " missing in\n" << run.out;
    }
}

// Code 2 goes with a command line that is refused, code 1 with a well-formed one whose file,
// folder or size cannot be used. No row is meant to succeed, so the rows can share the folder and
// reuse names such as "@a.png".
TEST_F(ToolErrors, WrongOptionsAndInputsEndWithTheirCodeAndOneLine)
{
    const struct {
        const char *tool;
        std::vector<const char *> args;
        int exitCode;
        const char *message; // the tool's one line, without its "tool: " prefix
    } cases[] = {
        {"vantorel-render", {"--bogus"}, 2, "Unknown option 'bogus' (see --help)"},
        {"vantorel-render", {"extra", "--out", "@a.png"}, 2, "unexpected argument extra (see --help)"},
        {"vantorel-render", {}, 2, "--out FILE.png is required (see --help)"},
        {"vantorel-render",
         {"--size", "640", "--out", "@a.png"},
         2,
         "--size must be WxH with whole numbers of at least 1, not 640 (see --help)"},
        {"vantorel-render",
         {"--size", "0x10", "--out", "@a.png"},
         2,
         "--size must be WxH with whole numbers of at least 1, not 0x10 (see --help)"},
        {"vantorel-render",
         {"--camera", "0,4,20,10", "--out", "@a.png"},
         2,
         "--camera must be five numbers PX,PY,PZ,YAW,PITCH or model, not 0,4,20,10 (see --help)"},
        {"vantorel-render",
         {"--camera", "0,4,20,inf,0", "--out", "@a.png"},
         2,
         "--camera must be five numbers PX,PY,PZ,YAW,PITCH or model, not 0,4,20,inf,0 (see --help)"},
        {"vantorel-render",
         {"--environment", "@missing.hdr", "--out", "@a.png"},
         1,
         "cannot read @missing.hdr: no such file"},
        {"vantorel-render",
         {"--environment", "2", "--out", "@a.png"},
         2,
         "--environment must be 0, 1 or a file name, not 2 (see --help)"},
        {"vantorel-render",
         {"--environment", "@flat.ktx", "--out", "@a.png"},
         1,
         "cannot load @flat.ktx: holds a TARGET_2D texture, not a TARGET_CUBE"},
        {"vantorel-render",
         {"--environment", "@junk.ktx", "--out", "@a.png"},
         1,
         "cannot load @junk.ktx: not a DDS, KMG or KTX 1 file"},
        {"vantorel-bench", {"--environment", "@missing.exr"}, 1, "cannot read @missing.exr: no such file"},
        {"vantorel-bench",
         {"--environment", "@flat.ktx", "--environment", "@flat.ktx", "--environment", "@flat.ktx"},
         2,
         "--environment is given at most twice (see --help)"},
        {"vantorel-render", {"--aa", "smaa", "--out", "@a.png"}, 2, "--aa must be none or fxaa, not smaa (see --help)"},
        {"vantorel-render", {"--lod", "0", "--out", "@a.png"}, 2, "--lod must be on or off, not 0 (see --help)"},
        {"vantorel-render",
         {"--samples", "0", "--out", "@a.png"},
         2,
         "--samples must be a whole number from 1 to 256, not 0 (see --help)"},
        {"vantorel-render",
         {"--samples", "257", "--out", "@a.png"},
         2,
         "--samples must be a whole number from 1 to 256, not 257 (see --help)"},
        {"vantorel-render",
         {"--samples", "4", "--view", "depth", "--out", "@a.png"},
         2,
         "--samples applies to --view final only, not to --view depth (see --help)"},
        {"vantorel-render",
         {"--view", "normals", "--out", "@a.png"},
         2,
         "--view must be one of albedo, normal, roughness, metallic, occlusion, depth, diffuse-light, specular-light, "
         "hdr, final or all, not normals (see --help)"},
        {"vantorel-render",
         {"--frames", "0", "--out", "@a.png"},
         2,
         "--frames must be a whole number of at least 1, not 0 (see --help)"},
        {"vantorel-render", {"--out", "@missing/a.png"}, 1, "cannot write @missing/a.png: its folder does not exist"},
        {"vantorel-render",
         {"--out", "@a.png", "--hdr", "@missing/a.ktx"},
         1,
         "cannot write @missing/a.ktx: its folder does not exist"},
        {"vantorel-render", {"--out", "@folder.png"}, 1, "cannot write @folder.png: it is a folder"},
        {"vantorel-render", {"--size", "640x0", "--out", "@a.png"}, 2,
         "--size must be WxH with whole numbers of at least 1, not 640x0 (see --help)"},
        {"vantorel-render", {"--size", "64x-5", "--out", "@a.png"}, 2,
         "--size must be WxH with whole numbers of at least 1, not 64x-5 (see --help)"},
        // A repeated option that takes one value: the second silently replaced the first.
        {"vantorel-render", {"--environment", "@a.hdr", "--environment", "0", "--out", "@a.png"}, 2,
         "--environment is given more than once (see --help)"},
        {"vantorel-render", {"--size", "64x64", "--size", "32x32", "--out", "@a.png"}, 2,
         "--size is given more than once (see --help)"},
        {"vantorel-bake", {"@flat.ktx", "--out-dir", "@maps", "--out-dir", "@other"}, 2,
         "--out-dir is given more than once (see --help)"},
        {"vantorel-bench", {"--frames", "1", "--frames", "2"}, 2, "--frames is given more than once (see --help)"},
        {"vantorel-envmap", {"@thin.hdr", "--out", "@a.ktx", "--format", "rgba16f", "--format", "rgb9e5"}, 2,
         "--format is given more than once (see --help)"},
        // The names say what is written: a.ktx held PNG bytes.
        {"vantorel-render", {"--out", "@a.ktx"}, 2, "--out must name a .png file, not @a.ktx (see --help)"},
        {"vantorel-render", {"--out", "@a.png", "--hdr", "@b.png"}, 2, "--hdr must name a .ktx file, not @b.png (see --help)"},
        {"vantorel-render", {"--out", "@a.png", "--hdr", "@same.ktx"}, 2, "--out and --hdr name the same file @a.png"},
        {"vantorel-envmap", {"@integer.ktx", "--out", "@a.ktx"}, 1,
         "@integer.ktx: a cube map of FORMAT_RGBA8_UINT_PACK8 texels; only float ones (16- or 32-bit, 11-11-10, "
         "9-9-9-5) are converted"},
        {"vantorel-envmap", {"@scaled.ktx", "--out", "@a.ktx"}, 1,
         "@scaled.ktx: a cube map of FORMAT_RGBA8_USCALED_PACK8 texels; only float ones"},
        {"vantorel-envmap", {"@negative.hdr", "--out", "@a.ktx"}, 1,
         "@negative.hdr: panorama of 64 x -5 pixels has a negative height"},
        {"vantorel-envmap", {"@thin.hdr", "--out", "@a.ktx"}, 1,
         "@thin.hdr: panorama of 1 x 64 pixels is not read: its width must be 1 to 4 times its height (an "
         "equirectangular panorama's is 2)"},
        {"vantorel-render", {"--out", "@a.png", "--hdr", ""}, 2, "--hdr needs a file name (see --help)"},
        {"vantorel-render",
         {"--size", "100000x10", "--out", "@a.png"},
         1,
         "--size 100000x10 is larger than this OpenGL's limit of"},
        {"vantorel-bake", {"--bogus"}, 2, "Unknown option 'bogus' (see --help)"},
        {"vantorel-bake", {"--out-dir", "@maps"}, 2, "one input file is required (see --help)"},
        {"vantorel-bake", {"@flat.ktx", "@junk.ktx", "--out-dir", "@maps"}, 2, "unexpected argument"},
        {"vantorel-bake", {"@flat.ktx"}, 2, "--out-dir DIR is required (see --help)"},
        {"vantorel-bake", {"@flat.ktx", "--out-dir", ""}, 2, "--out-dir needs a folder name (see --help)"},
        {"vantorel-bake", {"@missing.ktx", "--out-dir", "@maps"}, 1, "cannot read @missing.ktx: no such file"},
        {"vantorel-bake", {"@maps", "--out-dir", "@maps"}, 1, "cannot read @maps: it is a folder"},
        {"vantorel-bake", {"/dev/zero", "--out-dir", "@maps"}, 1, "cannot read /dev/zero: not a regular file"},
        {"vantorel-bake", {"@flat.ktx", "--out-dir", "@junk.ktx/maps"}, 1, "cannot create the folder @junk.ktx/maps"},
        {"vantorel-bake", {"@flat.ktx", "--out-dir", "@junk.ktx"}, 1, "cannot create the folder @junk.ktx: a file"},
        {"vantorel-bake",
         {"@flat.ktx", "--out-dir", "@maps"},
         1,
         "cannot load @flat.ktx: holds a TARGET_2D texture, not a TARGET_CUBE"},
        {"vantorel-bake",
         {"@junk.ktx", "--out-dir", "@maps"},
         1,
         "cannot load @junk.ktx: not a DDS, KMG or KTX 1 file"},
        {"vantorel-bake",
         {"@integer.ktx", "--out-dir", "@maps"},
         1,
         "cannot load @integer.ktx: integer format FORMAT_RGBA8_UINT_PACK8 with a linear filter"},
        {"vantorel-bake",
         {"@scaled.ktx", "--out-dir", "@maps"},
         1,
         "cannot load @scaled.ktx: OpenGL refused the texture"},
        {"vantorel-bench", {"--bogus"}, 2, "Unknown option 'bogus' (see --help)"},
        {"vantorel-bench",
         {"--frames", "many"},
         2,
         "--frames must be a whole number of at least 1, not many (see --help)"},
        {"vantorel-bench", {"--aa", "FXAA"}, 2, "--aa must be none or fxaa, not FXAA (see --help)"},
        {"vantorel-bench", {"--lod", "yes"}, 2, "--lod must be on or off, not yes (see --help)"},
        {"vantorel-bench",
         {"--samples", "many"},
         2,
         "--samples must be a whole number from 1 to 256, not many (see --help)"},
        {"vantorel-bench",
         {"--precomputes", "0"},
         2,
         "--precomputes must be a whole number of at least 1, not 0 (see --help)"},
        {"vantorel-scenegen", {"--bogus", "@maps"}, 2, "Unknown option 'bogus' (see --help)"},
        {"vantorel-scenegen", {}, 2, "OUTDIR is required (see --help)"},
        {"vantorel-scenegen", {"@maps", "@junk.ktx"}, 2, "unexpected argument"},
        {"vantorel-scenegen",
         {"@junk.ktx"},
         1,
         "cannot write @junk.ktx/data/textures/park_cubemap.ktx: Not a directory"},
        {"vantorel-texinfo", {"--bogus", "@flat.ktx"}, 2, "Unknown option 'bogus' (see --help)"},
        {"vantorel-texinfo", {}, 2, "one or more files are required (see --help)"},
    };
    // Has to exist before the loop: the row that gives "@maps" to vantorel-bake as its input
    // expects "it is a folder", not the answer for a missing file.
    QDir().mkpath(path("maps"));
    for (const auto &c : cases) {
        const QStringList args = expand(c.args);
        SCOPED_TRACE(std::string(c.tool) + " " + args.join(' ').toStdString());
        const ToolRun run = runTool(c.tool, args);
        // A run that crashed or timed out keeps -1, so it cannot pass for either code.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const std::vector<std::string> lines = run.ownErrors(c.tool);
        // Fatal because the next check reads lines[0]; a failure here ends the test, and the rows
        // after it are not run.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // Only the start is compared, so a row may leave out a tail that varies. The one for
        // 100000x10 stops before the limit itself, which depends on the OpenGL driver.
        EXPECT_EQ(lines[0].rfind(std::string(c.tool) + ": " + expand(c.message), 0), 0u) << lines[0];
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
    }
}

// A relative file name is the caller's: the tools move into their own folder to find the scene data,
// and vantorel-bench resolved its environments only after the move (a flat.ktx beside the executable,
// or none: "cannot open file").
TEST_F(ToolErrors, RelativeEnvironmentNamesAreTheCallersFiles)
{
    const QString previous = QDir::currentPath();
    // A child process inherits the current folder, so from here on a bare "flat.ktx" means the
    // scratch file. The tool itself is still found, since runTool builds its path from the folder
    // of the test executable.
    ASSERT_TRUE(QDir::setCurrent(dir->path()));
    const struct {
        const char *tool;
        std::vector<const char *> args;
    } cases[] = {
        {"vantorel-render", {"--environment", "flat.ktx", "--out", "a.png"}},
        {"vantorel-bench", {"--environment", "flat.ktx"}},
    };
    for (const auto &c : cases) {
        const QStringList args = expand(c.args);
        SCOPED_TRACE(std::string(c.tool) + " " + args.join(' ').toStdString());
        const ToolRun run = runTool(c.tool, args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const std::vector<std::string> lines = run.ownErrors(c.tool);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // The whole line is compared here, as a missing file would also exit with 1. The
        // wrong-target message shows that the file was opened, and the full path in it that the
        // name was resolved against the caller's folder.
        EXPECT_EQ(lines[0],
                  std::string(c.tool) + ": "
                      + expand("cannot load @flat.ktx: holds a TARGET_2D texture, not a TARGET_CUBE"));
    }
    // The current folder belongs to the whole process, so it is put back before later tests use
    // relative names or the scratch folder is deleted.
    QDir::setCurrent(previous);
}

// Each row spoils one argument, an option's value or a positional one. The refusal has to come
// before any file is looked up: "flat.ktx" plus the bad byte names no existing file, yet code 2 is
// expected and not the 1 of a missing file.
TEST_F(ToolErrors, ArgumentsThatAreNotUtf8AreRefused)
{
    // Qt reads arguments as UTF-8: byte 0xff became U+FFFD, and the tools wrote their output under
    // that other name and said "wrote" it, or reported a file that is there as missing.
    const std::string bad = "\xff";
    const std::string in = path("flat.ktx").toStdString(), out = path("maps").toStdString();
    const struct {
        const char *tool;
        std::vector<std::string> args;
        int position; // of the argument that is not UTF-8
    } cases[] = {
        {"vantorel-render", {"--size", "16x16", "--out", out + "/a" + bad + ".png"}, 4},
        {"vantorel-render", {"--environment", in + bad, "--out", out + "/a.png"}, 2},
        {"vantorel-render", {"--camera", "0,4,20,0," + bad, "--out", out + "/a.png"}, 2},
        {"vantorel-envmap", {in, "--out", out + "/a" + bad + ".ktx"}, 3},
        {"vantorel-bake", {in, "--out-dir", out + "/d" + bad}, 3},
        {"vantorel-bench", {"--environment", in + bad}, 2},
        {"vantorel-texinfo", {in, in + bad}, 2},
        {"vantorel-scenegen", {out + "/s" + bad}, 1},
    };
    // The test before may have made this folder already, which mkpath accepts; making it here too
    // lets this test run on its own.
    QDir().mkpath(path("maps"));
    for (const auto &c : cases) {
        // Positions count from 1 and leave out the tool's name: in the first row, 4 is the value
        // of --out, which is args[3].
        const std::string argument = c.args[std::size_t(c.position - 1)];
        SCOPED_TRACE(std::string(c.tool) + " argument " + std::to_string(c.position));
        const ToolRun run = vantorel::test::runToolWithBytes(c.tool, c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        const std::vector<std::string> lines = run.ownErrors(c.tool);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // The message shows the argument as Qt decodes it, with U+FFFD in place of the bad byte,
        // so the expected text goes through the same conversion.
        const std::string shown = QString::fromUtf8(argument.data(), int(argument.size())).toStdString();
        EXPECT_EQ(lines[0],
                  std::string(c.tool) + ": argument " + std::to_string(c.position) + " (" + shown
                      + ") is not valid UTF-8 (see --help)");
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
        // Looks at the folder itself, since output could land under the altered name. The output
        // paths in the table all lie in here, so one check covers them; it also fails if an
        // earlier test left something behind.
        EXPECT_TRUE(QDir(path("maps")).isEmpty()) << QDir(path("maps")).entryList().join(' ').toStdString();
    }
}

} // namespace
