/*
 * Checks how loadShaderSource expands #include directives, and how a SourceMap leads lines of the
 * expanded text back to their files. A table of cases drives one parameterised test, which writes
 * each case's files into a fresh FixtureTree, opens the top file and compares the text, or expects
 * null on failure. Separate tests cover the map, with compiler logs rewritten through it, and
 * streams or files that cannot be read normally. No test here needs an OpenGL context.
 */
#include "gpu/Shader.h"

#include "gpu/FixtureTree.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>

#include <sys/stat.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantorel::test::FixtureTree;

// One row of the table: the files to write, the one to load and the text that must come out.
struct ExpansionCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> files; // relative path, content
    std::string top;                                        // file handed to loadShaderSource
    std::optional<std::string> expected;                    // nullopt: the expansion fails
    bool relativeTop = false; // pass the top file relative to the working directory
};

// f0 includes f1, which includes f2 ... up to the last, which holds "L".
std::vector<std::pair<std::string, std::string>> includeChain(int files)
{
    // The argument counts files, not includes: 3 gives f0 and f1 with a directive each and f2 with
    // the text, so a chain of n files has n - 1 includes.
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 0; i + 1 < files; ++i)
        chain.push_back({"f" + std::to_string(i), "#include \"f" + std::to_string(i + 1) + "\""});
    chain.push_back({"f" + std::to_string(files - 1), "L"});
    return chain;
}

// d0 includes d1 twice, d1 includes d2 twice ...: the text stays empty, the work doubles per level.
std::vector<std::pair<std::string, std::string>> doublingChain(int files)
{
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 0; i + 1 < files; ++i) {
        const std::string next = "#include \"d" + std::to_string(i + 1) + "\"";
        // Naming the next file twice means level n would be reached 2^n times. With 12 files, d11
        // would be expanded 2048 times and the whole chain would take 2 + 4 + ... + 2048 = 4094
        // includes.
        chain.push_back({"d" + std::to_string(i), next + next});
    }
    chain.push_back({"d" + std::to_string(files - 1), ""});
    return chain;
}

// One byte past the limit, the smallest size that must be refused.
const std::string kOverLimit(shader_limits::kMaxSourceBytes + 1, 'x');
// One copy fits, but two come to about six fifths of the limit, so the expanded total has to be
// checked as well as each file.
const std::string kThreeFifths(shader_limits::kMaxSourceBytes / 5 * 3, 'x');

// The longest include name accepted. Common Linux file systems also stop at 255 bytes for a file
// name, so this file can really be created.
const std::string kName255(255, 'n');
const std::string kName256(256, 'n');

std::vector<ExpansionCase> expansionCases()
{
    return {
        {"NoDirectiveIsUnchanged", {{"a.glsl", "void main() {}\n// #includes none\n"}}, "a.glsl",
         "void main() {}\n// #includes none\n"},
        {"NestedDirectoriesAndParentSegments",
         {{"D/main.glsl", "A #include \"x.glsl\" B #include \"S/y.glsl\" C"},
          {"D/x.glsl", "X"},
          {"D/S/y.glsl", "Y1 #include \"z.glsl\" Y2 #include \"../S/../w.glsl\" Y3"},
          {"D/S/z.glsl", "Z"},
          {"D/w.glsl", "W"},
          {"z.glsl", "wrong z"}},
         "D/main.glsl", "A X B Y1 Z Y2 W Y3 C"},
        {"RelativeTopPathResolvesAgainstTheWorkingDirectory",
         {{"D/main.glsl", "#include \"S/y.glsl\""}, {"D/S/y.glsl", "Y"}},
         "D/main.glsl", "Y", true},
        {"NoWhiteSpaceAfterKeywordIsLeftAlone",
         {{"a.glsl", "#include\"x.glsl\" #includex #include"}, {"x.glsl", "X"}}, "a.glsl",
         "#include\"x.glsl\" #includex #include"},
        {"DirectiveInsideLineComment", {{"a.glsl", "// #include \"x.glsl\"\nmain"}, {"x.glsl", "X"}},
         "a.glsl", "// X\nmain"},
        {"SingleQuoteOpenerIsSkippedUnexamined", {{"a.glsl", "#include 'x.glsl\"!"}, {"x.glsl", "X"}},
         "a.glsl", "X!"},
        {"DirectiveSpansLines", {{"a.glsl", "1\n#include\r\n\t \"x.glsl\"\n2"}, {"x.glsl", "X"}}, "a.glsl",
         "1\nX\n2"},
        {"TrailingTextStays", {{"a.glsl", "#include \"x.glsl\" // tail\nnext"}, {"x.glsl", "X\n"}}, "a.glsl",
         "X\n // tail\nnext"},
        // Each file's text is marked with its source-string number (a file met twice keeps its
        // first); the marks' line numbers are the expanded text's own.
        {"MarksNameEachFileByItsNumber",
         {{"a.glsl", "#version 410 core\n#include \"b.glsl\"\n  #include \"x.glsl\"\nA\n"},
          {"b.glsl", "B\n#include \"x.glsl\"\nB2\n"},
          {"x.glsl", "X\n"}},
         "a.glsl",
         "#version 410 core\n#line 3 1\nB\n#line 5 2\nX\n#line 7 1\n\nB2\n#line 10 0\n\n"
         "  #line 12 2\nX\n#line 14 0\n\nA\n"},
        // Before GLSL 3.30 the line after `#line N` is N + 1.
        {"MarksBeforeVersion330", {{"a.glsl", "#version 150\n#include \"x.glsl\"\nA\n"}, {"x.glsl", "X\n"}},
         "a.glsl", "#version 150\n#line 2 1\nX\n#line 4 0\n\nA\n"},
        {"MarksFromOpenGlEs300", {{"a.glsl", "#version 300 es\n#include \"x.glsl\"\nA\n"}, {"x.glsl", "X\n"}},
         "a.glsl", "#version 300 es\n#line 3 1\nX\n#line 5 0\n\nA\n"},
        // A mark stands at a line start only: a file whose text begins or ends inside a line is
        // marked at its next line start, and an empty one not at all.
        {"MarksAtTheNextLineStart",
         {{"a.glsl", "#version 410 core\nA #include \"x.glsl\" A2\n#include \"e.glsl\"\nA3\n"},
          {"x.glsl", "X\nX2"},
          {"e.glsl", ""}},
         "a.glsl", "#version 410 core\nA X\n#line 4 1\nX2 A2\n#line 6 0\n\nA3\n"},
        // Only comments and white space may precede `#version`, wherever it comes from.
        {"NoMarkBeforeTheVersion",
         {{"a.glsl", "// header\n#include \"v.glsl\"\nA\n"}, {"v.glsl", "#version 410 core\nV\n"}}, "a.glsl",
         "// header\n#version 410 core\n#line 4 1\nV\n#line 6 0\n\nA\n"},
        {"FileIncludedTwiceOccursTwice",
         {{"a.glsl", "#include \"b.glsl\"|#include \"c.glsl\"|#include \"x.glsl\""},
          {"b.glsl", "B#include \"x.glsl\""},
          {"c.glsl", "C#include \"x.glsl\""},
          {"x.glsl", "X"}},
         "a.glsl", "BX|CX|X"},
        {"InsertedTextIsNotExpandedAgain",
         {{"a.glsl", "#include \"x.glsl\"-#include \"y.glsl\""}, {"x.glsl", "#include\"q\""}, {"y.glsl", "Y"}},
         "a.glsl", "#include\"q\"-Y"},
        {"TextEndsAtFirstNulByte", {{"a.glsl", std::string("A\0#include \"missing.glsl\"", 25)}}, "a.glsl", "A"},
        {"EmptyFileIsEmptyText", {{"a.glsl", ""}}, "a.glsl", ""},
        {"NameOf255CharactersExpands", {{"a.glsl", "#include \"" + kName255 + "\""}, {kName255, "L"}}, "a.glsl",
         "L"},
        {"MissingIncludeAtDepthTwo",
         {{"a.glsl", "#include \"b.glsl\""}, {"b.glsl", "#include \"missing.glsl\""}}, "a.glsl", std::nullopt},
        {"IncludeNamingAFolder", {{"a.glsl", "#include \"sub\""}, {"sub/x.glsl", "X"}}, "a.glsl", std::nullopt},
        {"SelfInclude", {{"a.glsl", "#include \"a.glsl\""}}, "a.glsl", std::nullopt},
        {"CycleThroughTwoFiles",
         {{"a.glsl", "#include \"S/b.glsl\""}, {"S/b.glsl", "#include \"../a.glsl\""}}, "a.glsl", std::nullopt},
        {"CycleBelowTheTopFile",
         {{"a.glsl", "#include \"b.glsl\""}, {"b.glsl", "#include \"c.glsl\""}, {"c.glsl", "#include \"b.glsl\""}},
         "a.glsl", std::nullopt},
        {"NameOf256Characters", {{"a.glsl", "#include \"" + kName256 + "\""}}, "a.glsl", std::nullopt},
        {"NoClosingQuote", {{"a.glsl", "#include \"x.glsl"}, {"x.glsl", "X"}}, "a.glsl", std::nullopt},
        {"KeywordAndWhiteSpaceAtEndOfText", {{"a.glsl", "text #include \n"}}, "a.glsl", std::nullopt},
        {"KeywordWhiteSpaceAndOpenerOnlyAtEnd", {{"a.glsl", "#include \""}}, "a.glsl", std::nullopt},
        {"IncludeChainAtTheDepthLimit", includeChain(shader_limits::kMaxIncludeDepth), "f0", "L"},
        {"IncludeChainPastTheDepthLimit", includeChain(shader_limits::kMaxIncludeDepth + 1), "f0", std::nullopt},
        {"IncludesDoublingPerLevel", doublingChain(12), "d0", std::nullopt},
        {"TopFilePastTheSizeLimit", {{"a.glsl", kOverLimit}}, "a.glsl", std::nullopt},
        {"IncludedFilePastTheSizeLimit", {{"a.glsl", "#include \"x\""}, {"x", kOverLimit}}, "a.glsl", std::nullopt},
        {"ExpandedTextPastTheSizeLimit", {{"a.glsl", "#include \"x\"#include \"x\""}, {"x", kThreeFifths}},
         "a.glsl", std::nullopt},
    };
}

// Each table row becomes a test of its own, so one failing case does not hide the others.
class IncludeExpansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(IncludeExpansion, ExpandsAsExpected)
{
    const ExpansionCase &c = GetParam();
    FixtureTree tree;
    ASSERT_TRUE(tree.valid());
    // All files go in before loading, including decoys that a correct expansion never opens.
    for (const auto &[relative, content] : c.files)
        tree.write(relative, content);

    std::string top = tree.path(c.top);
    // Only the spelling of the path changes; it still leads to the same file in the scratch
    // folder, and the includes must be found from it.
    if (c.relativeTop)
        top = QDir::current().relativeFilePath(QString::fromStdString(top)).toStdString();
    std::ifstream stream(top);
    ASSERT_TRUE(stream.is_open()) << top;

    // Path and stream go in together: the stream supplies the top file's text, the path tells
    // where its includes are looked up.
    const SourceText text = loadShaderSource(top.c_str(), stream);
    // Null means failure and is distinct from empty text, which EmptyFileIsEmptyText expects as a
    // valid result.
    if (c.expected) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text.get()), *c.expected);
    } else {
        EXPECT_EQ(text, nullptr);
    }
}

// The row's name becomes part of the test's name, so it has to be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, IncludeExpansion, ::testing::ValuesIn(expansionCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Where each line of the expanded text came from, and the compiler's log told by file and line.
TEST(SourceMap, NamesTheFileAndLineOfEveryLine)
{
    FixtureTree tree;
    // The second directive spans two lines and names an empty file: the text goes on two lines on.
    const std::string top =
        tree.write("D/a.glsl", "#version 410 core\nA2\n#include \"S/b.glsl\"\nA4\n#include\n\"S/e.glsl\"\nA7\n");
    tree.write("D/S/b.glsl", "B1\nB2\n");
    tree.write("D/S/e.glsl", "");
    std::ifstream stream(top);
    SourceMap map;
    const SourceText text = loadShaderSource(top.c_str(), stream, &map);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(std::string(text.get()), "#version 410 core\nA2\n#line 4 1\nB1\nB2\n#line 7 0\n\nA4\n\nA7\n");
    // The index in files is the source-string number used in the marks. The empty file is listed
    // too, although no mark ever names it.
    EXPECT_EQ(map.files, (std::vector<std::string>{top, tree.path("D/S/b.glsl"), tree.path("D/S/e.glsl")}));

    struct Line {
        int line;
        std::string file;
        int fileLine;
    };
    for (const Line &expected : std::vector<Line>{{1, top, 1},
                                                  {2, top, 2},
                                                  {4, map.files[1], 1},
                                                  {5, map.files[1], 2},
                                                  {7, top, 3},
                                                  {8, top, 4},
                                                  {9, top, 6},
                                                  {10, top, 7}}) {
        const auto place = map.place(expected.line);
        ASSERT_TRUE(place) << expected.line;
        EXPECT_EQ(place->file, expected.file) << expected.line;
        EXPECT_EQ(place->line, expected.fileLine) << expected.line;
    }
    // Lines count from 1, so 0 has no place.
    EXPECT_FALSE(map.place(0));

    const std::string b = map.files[1];
    struct LogCase {
        const char *log;
        std::string named;
    };
    for (const LogCase &c : std::vector<LogCase>{
             {"0:5(3): error: x\n", b + ":2(3): error: x\n"}, // Mesa (string number dropped)
             {"1:4(3): error: x\n0:10(1): error: y", b + ":1(3): error: x\n" + top + ":7(1): error: y"},
             {"0(5) : error C1008: x\n", b + "(2) : error C1008: x\n"}, // NVIDIA
             {"ERROR: 0:8: x\nWARNING: 1:2: y\n", "ERROR: " + top + ":4: x\nWARNING: " + top + ":2: y\n"},
             {"error: no place\n0:x\n12 apples\n", "error: no place\n0:x\n12 apples\n"},
             {"0:0(1): error: x\n", "0:0(1): error: x\n"}, // no such line
         }) {
        EXPECT_EQ(map.nameLines(c.log), c.named) << c.log;
    }
}

// Opening a FIFO would block until a writer comes, reading a device would never end: both fail
// at once, without being opened.
TEST(IncludeExpansionStream, IncludeOfAFifoOrADeviceFailsAtOnce)
{
    FixtureTree tree;
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
    // The device is reached through a link inside the tree, so the file type that counts is that
    // of the link's target.
    ASSERT_TRUE(QFile::link("/dev/zero", QString::fromStdString(tree.path("zero"))));
    for (const char *name : {"fifo", "zero"}) {
        SCOPED_TRACE(name);
        // Both passes reuse a.glsl, since write() truncates the file before filling it.
        const std::string top = tree.write("a.glsl", std::string("#include \"") + name + "\"");
        std::ifstream stream(top);
        EXPECT_EQ(loadShaderSource(top.c_str(), stream), nullptr);
    }
}

TEST(IncludeExpansionStream, UnopenedStreamFails)
{
    // The stream keeps its default exception mask, so the failed open only sets a flag and the
    // loader answers with null.
    std::ifstream stream("/nonexistent/a.glsl");
    EXPECT_EQ(loadShaderSource("/nonexistent/a.glsl", stream), nullptr);
}

// A caller that turned on stream exceptions gets the exception itself; the loader must not swallow
// it and return null.
TEST(IncludeExpansionStream, StreamWithExceptionsThrowsOnUnreadableFile)
{
    FixtureTree tree;
    const std::string folder = tree.mkdir("folder");
    std::ifstream stream;
    stream.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    // On Linux a folder can be opened for reading and only the read fails. This line stands
    // outside EXPECT_THROW, so the exception has to come from the loader's read.
    stream.open(folder);
    EXPECT_THROW(loadShaderSource(folder.c_str(), stream), std::ios_base::failure);
}

} // namespace
