/*
 * Builds GLSL programs from small source files written to a scratch tree and checks what Shader
 * leaves behind in OpenGL and in the log. The fixture writes the sources before a test starts; a
 * test then calls create() with their paths, inspects the program, and lets the Shader go out of
 * scope to see the program deleted. Call counters hooked onto the glad function pointers show
 * which shader objects were made and how often uniform locations were asked for. Those counters
 * and the log capture must exist before the calls they observe. The parameterized suite covers the
 * ways a build can fail, from an unreadable file to a link error.
 */
#include "gpu/Shader.h"

#include "gpu/FixtureTree.h"
#include "gpu/GlCallCounter.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <glad/gl.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantorel::test::FixtureTree;
using vantorel::test::LogCapture;
using CreatedShaders = vantorel::test::CallCounter<&glad_glCreateShader>;
using UniformLocationCounter = vantorel::test::CallCounter<&glad_glGetUniformLocation>;

// The include path is relative to the folder of the file that names it, so this source only builds
// when common.glsl sits in include/ beside it.
const char *const kVertex = "#version 410 core\n"
                            "#include \"include/common.glsl\"\n"
                            "void main() { gl_Position = vec4(offset(), 1.0); }\n";
// There is no #version line here because the text is pasted below the including file's own, and
// GLSL allows that directive only ahead of the other code.
const char *const kCommon = "uniform vec3 shift;\n"
                            "vec3 offset() { return shift; }\n";
// All three uniforms feed the output colour. A uniform without effect may be dropped by the
// linker, and its location would then be -1, which would spoil the uniform test.
const char *const kFragment = "#version 410 core\n"
                              "out vec4 color;\n"
                              "uniform float gain;\n"
                              "uniform int unit;\n"
                              "uniform mat4 tint;\n"
                              "void main() { color = tint * vec4(gain, float(unit), 0.0, 1.0); }\n";
const char *const kGeometry = "#version 410 core\n"
                              "layout(points) in;\n"
                              "layout(points, max_vertices = 1) out;\n"
                              "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n";
// The undeclared name is an error in any stage, so this one file serves as the broken vertex,
// fragment and geometry source in the failure cases.
const char *const kBroken = "#version 410 core\nvoid main() { undeclared = 1; }\n";

class ShaderTest : public vantorel::test::GlContextTest {
protected:
    // Writes the sources that the tests share. A fatal failure here makes GoogleTest skip the test
    // body, so no test runs with an invalid tree or empty paths. Files that only one test needs
    // are written by that test.
    void SetUp() override
    {
        GlContextTest::SetUp();
        ASSERT_TRUE(tree.valid());
        vertex = tree.write("shaders/plain.vert", kVertex);
        tree.write("shaders/include/common.glsl", kCommon);
        fragment = tree.write("shaders/plain.frag", kFragment);
        geometry = tree.write("shaders/plain.geom", kGeometry);
        broken = tree.write("shaders/broken.glsl", kBroken);
    }

    // Every stage shader object made during a build must be gone afterwards.
    static void expectStageShadersDeleted()
    {
        // A deleted shader that is still attached to a program is only flagged, and glIsShader
        // keeps returning true for it. The check therefore also requires that the stages were
        // detached or their program destroyed. It passes on an empty list, so callers check the
        // number of created shaders separately where it matters.
        for (GLuint name : CreatedShaders::returned())
            EXPECT_FALSE(glIsShader(name)) << "shader object " << name << " leaked";
    }

    FixtureTree tree;
    std::string vertex, fragment, geometry, broken;
};

// The successful path: two stages compile, the program links without a log entry, the stage
// objects vanish while the program lives on, and the program goes with its Shader. The inner block
// exists to run that destructor before the last check.
TEST_F(ShaderTest, ExpandedSourcesCompileAndLink)
{
    GLuint program = 0;
    {
        CreatedShaders created;
        LogCapture log;
        Shader shader;
        ASSERT_TRUE(shader.create(vertex.c_str(), fragment.c_str()));
        EXPECT_TRUE(log.entries().empty());
        program = shader.program;
        // Zero has to be excluded, since glIsProgram(0) is false and the check after the block
        // would then pass without proving anything.
        ASSERT_NE(program, 0u);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        GLint stages = 0;
        glGetProgramiv(program, GL_ATTACHED_SHADERS, &stages);
        // Linking copies what the program needs, so the stages can be detached afterwards without
        // harming it. One left attached would survive its own deletion.
        EXPECT_EQ(stages, 0);
        // "shift" lives only in the included file.
        EXPECT_GE(glGetUniformLocation(program, "shift"), 0);
        EXPECT_EQ(CreatedShaders::returned().size(), 2u);
        expectStageShadersDeleted();
    }
    EXPECT_FALSE(glIsProgram(program));
}

// Deleting the current program only flags it: it would live on, and whoever saved and restored the
// current program afterwards (the lighting precompute does) would hand OpenGL a dead name.
TEST_F(ShaderTest, DestroyingTheCurrentProgramDeletesItAtOnce)
{
    GLuint program = 0;
    {
        Shader shader;
        ASSERT_TRUE(shader.create(vertex.c_str(), fragment.c_str()));
        program = shader.program;
        // Makes the program current, the state in which glDeleteProgram alone would only mark it.
        // The Shader's destructor runs at the closing brace, with the program still in use.
        glUseProgram(program);
    }
    EXPECT_FALSE(glIsProgram(program));
    // Starts at -1 so that a query which writes nothing cannot be taken for the expected 0.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

// The third path adds a third shader object. The same call without it, in
// ExpandedSourcesCompileAndLink, makes two.
TEST_F(ShaderTest, GeometryStageIsOptional)
{
    CreatedShaders created;
    Shader shader;
    ASSERT_TRUE(shader.create(vertex.c_str(), fragment.c_str(), geometry.c_str()));
    EXPECT_EQ(CreatedShaders::returned().size(), 3u);
    expectStageShadersDeleted();
}

// One way for create() to fail. The name becomes part of the test's name, so it must be unique in
// the suite and hold only letters, digits and underscores.
struct FailureCase {
    const char *name;
    const char *vertex, *fragment, *geometry; // relative to the fixture tree; null: no geometry
    const char *message;                      // the one entry logged, up to the driver's info log
    bool compiles;                            // false: nothing reaches the compiler
    bool keepsProgram;                        // a link failure keeps the unlinked program
};

class ShaderFailure : public ShaderTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs one failing build and checks four things: a single log entry, no surviving stage shader,
// whether a program is kept, and that a kept program is deleted with its Shader. Extra sources are
// written for each case, whether or not the case uses them.
TEST_P(ShaderFailure, LogsOneEntryAndLeavesNoStageShader)
{
    const FailureCase &c = GetParam();
    // The chain is deep.frag, then include/level1.glsl, then include/level2/missing.glsl, which is
    // not written. The failure thus arises while expanding an include, not while opening the file
    // passed in.
    tree.write("shaders/deep.frag", "#version 410 core\n#include \"include/level1.glsl\"\nvoid main() {}\n");
    tree.write("shaders/include/level1.glsl", "#include \"level2/missing.glsl\"\n");
    // f() is declared but has no body. That is legal within one compilation, so the stage compiles
    // and the error appears only at link time.
    tree.write("shaders/unresolved.frag",
               "#version 410 core\nout vec4 c;\nvec4 f();\nvoid main() { c = f(); }\n");
    // The file includes itself, so expansion without a cycle check would not end.
    tree.write("shaders/cycle.vert", "#version 410 core\n#include \"cycle.vert\"\n");
    const auto path = [&](const char *relative) { return tree.path(std::string("shaders/") + relative); };
    const std::string v = path(c.vertex), f = path(c.fragment), g = c.geometry ? path(c.geometry) : "";

    GLuint program = 0;
    {
        CreatedShaders created;
        LogCapture log;
        Shader shader;
        // A null pointer, not an empty path, is what says there is no geometry stage; the empty
        // string in g is never passed on.
        EXPECT_FALSE(shader.create(v.c_str(), f.c_str(), c.geometry ? g.c_str() : nullptr));
        ASSERT_EQ(log.entries().size(), 1u);
        const std::string &entry = log.entries()[0];
        if (c.compiles) {
            // The literal, the stream's separating space, then at most 511 characters of log.
            const std::string prefix = std::string(c.message) + " ";
            EXPECT_EQ(entry.substr(0, prefix.size()), prefix);
            EXPECT_GT(entry.size(), prefix.size());
            EXPECT_LE(entry.size(), prefix.size() + 511);
        } else {
            EXPECT_EQ(entry, c.message);
            // An empty list shows that the sources are all read before the first shader object is
            // made. With MissingGeometryFile, for instance, two good files come first and still
            // nothing is created.
            EXPECT_TRUE(CreatedShaders::returned().empty());
        }
        EXPECT_EQ(shader.program != 0, c.keepsProgram);
        program = shader.program;
        if (c.keepsProgram) {
            EXPECT_TRUE(glIsProgram(program));
        }
        // Covers stages that did compile as well: when the geometry stage fails, the vertex and
        // fragment objects made before it must be gone too.
        expectStageShadersDeleted();
    }
    if (program != 0) {
        EXPECT_FALSE(glIsProgram(program));
    }
}

// The compile and link messages end in a newline and the logger adds a space, so the driver's text
// begins on the second line after one space. The file cases have no such tail and are compared
// whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderFailure,
    ::testing::Values(
        FailureCase{"MissingVertexFile", "none.vert", "plain.frag", nullptr, "Error loading shader file", false, false},
        FailureCase{"MissingFragmentFile", "plain.vert", "none.frag", nullptr, "Error loading shader file", false,
                    false},
        FailureCase{"MissingGeometryFile", "plain.vert", "plain.frag", "none.geom", "Error loading shader file", false,
                    false},
        FailureCase{"FolderAsSource", "include", "plain.frag", nullptr, "Error loading shader file", false, false},
        FailureCase{"MissingIncludeAtDepthTwo", "plain.vert", "deep.frag", nullptr, "Error loading shader file", false,
                    false},
        FailureCase{"IncludeCycle", "cycle.vert", "plain.frag", nullptr, "Error loading shader file", false, false},
        FailureCase{"VertexDoesNotCompile", "broken.glsl", "plain.frag", nullptr,
                    "ERROR::SHADER::VERTEX::COMPILATION_FAILED\n", true, false},
        FailureCase{"FragmentDoesNotCompile", "plain.vert", "broken.glsl", nullptr,
                    "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n", true, false},
        FailureCase{"GeometryDoesNotCompile", "plain.vert", "plain.frag", "broken.glsl",
                    "ERROR::SHADER::GEOMETRY::COMPILATION_FAILED\n", true, false},
        FailureCase{"ProgramDoesNotLink", "plain.vert", "unresolved.frag", nullptr,
                    "ERROR::SHADER::PROGRAM::LINKING_FAILED\n", true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The compiler's log names the file and the line of each error, through includes two deep, a
// file met twice and a group the preprocessor skips; `#line` changed its meaning at GLSL 3.30.
TEST_F(ShaderTest, CompileLogNamesTheFileAndLineOfEachError)
{
    tree.write("shaders/include/ok.glsl", "// fine\n#include \"deeper/fine.glsl\"\nfloat ok() { return 1.0; }\n");
    tree.write("shaders/include/deeper/fine.glsl", "float fine;\n");
    tree.write("shaders/include/bad.glsl", "#include \"deeper/fine.glsl\"\nfloat bad() { return undeclaredInBad; }\n");
    // The two versions lie on either side of GLSL 3.30, so both meanings of `#line` are exercised
    // with the same source.
    for (const char *version : {"410 core", "150"}) {
        SCOPED_TRACE(version);
        const std::string source = tree.write("shaders/lines.frag",
                                              std::string("#version ") + version + "\n"
                                                  + "#include \"include/ok.glsl\"\n"
                                                    "#ifdef NOT_DEFINED\n"
                                                    "#include \"include/ok.glsl\"\n"
                                                    "#endif\n"
                                                    "#include \"include/bad.glsl\"\n"
                                                    "out vec4 color;\n"
                                                    "void main() { color = vec4(undeclaredInMain); }\n");
        LogCapture log;
        Shader shader;
        // The vertex stage stays at version 410 even when the fragment source says 150. That does
        // not matter, because the fragment fails to compile and linking is never reached.
        EXPECT_FALSE(shader.create(vertex.c_str(), source.c_str()));
        ASSERT_EQ(log.entries().size(), 1u);
        const std::string &entry = log.entries()[0];
        const std::string header = "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n ";
        EXPECT_EQ(entry.substr(0, header.size()), header);
        // Mesa's form, "FILE:LINE(COLUMN): ".
        for (const std::string &place : {tree.path("shaders/include/deeper/fine.glsl") + ":1(7): error: `fine'",
                                         tree.path("shaders/include/bad.glsl") + ":2(22): error: `undeclaredInBad'",
                                         source + ":8(28): error: `undeclaredInMain'"})
            EXPECT_NE(entry.find(place), std::string::npos) << place << "\nin\n" << entry;
    }
}

// Locations are cached by name, including the -1 of a name the program lacks. The counter tracks
// real OpenGL queries, while reading the values back shows that the cached locations are the right
// ones.
TEST_F(ShaderTest, UniformLocationsAreQueriedOncePerName)
{
    Shader shader;
    ASSERT_TRUE(shader.create(vertex.c_str(), fragment.c_str()));
    glUseProgram(shader.program);

    UniformLocationCounter counter;
    // OpenGL silently ignores a uniform written to location -1, so setting an unknown name is
    // harmless; what is tested is that the miss is remembered.
    shader.setFloat("notInProgram", 1.0f);
    EXPECT_EQ(counter.count(), 1);
    ASSERT_EQ(shader.uniformLocations.count("notInProgram"), 1u);
    EXPECT_EQ(shader.uniformLocations.at("notInProgram"), -1);
    shader.setFloat("notInProgram", 2.0f);
    EXPECT_EQ(shader.uniformLocation("notInProgram"), -1);
    EXPECT_EQ(counter.count(), 1);

    const float shift[3] = {0.5f, -1.0f, 2.0f};
    // Sixteen different values expose a transposed upload: it would read back as 1, 5, 9, 13 and
    // so on.
    const float tint[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    shader.setFloat("gain", 0.25f);
    shader.setInt("unit", 3);
    shader.setVec3("shift", shift);
    shader.setMat4("tint", tint);
    shader.setFloat("gain", 0.75f);
    // One query for the missing name plus one each for gain, unit, shift and tint makes 5. The
    // second write to gain adds none.
    EXPECT_EQ(counter.count(), 5);
    EXPECT_EQ(shader.uniformLocations.size(), 5u);

    GLfloat gain = 0, shiftBack[3] = {}, tintBack[16] = {};
    GLint unit = 0;
    glGetUniformfv(shader.program, shader.uniformLocation("gain"), &gain);
    glGetUniformiv(shader.program, shader.uniformLocation("unit"), &unit);
    glGetUniformfv(shader.program, shader.uniformLocation("shift"), shiftBack);
    glGetUniformfv(shader.program, shader.uniformLocation("tint"), tintBack);
    EXPECT_EQ(counter.count(), 5);
    EXPECT_EQ(gain, 0.75f);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(std::vector<float>(shiftBack, shiftBack + 3), std::vector<float>(shift, shift + 3));
    EXPECT_EQ(std::vector<float>(tintBack, tintBack + 16), std::vector<float>(tint, tint + 16));
    glUseProgram(0);
}

// A program can reach an include along two paths (sampling.glsl brings in brdf.glsl, which the
// pass may include too), so every shared file of data/shaders brings what it needs and compiles
// when included twice.
TEST_F(ShaderTest, EveryDataIncludeCompilesIncludedTwice)
{
    const QDir includes(QString::fromStdString(vantorel::test::dataDir()) + "/shaders/include");
    const QStringList names = includes.entryList({"*.glsl"}, QDir::Files);
    // An empty folder listing would let both loops below pass without testing anything.
    ASSERT_FALSE(names.empty()) << includes.path().toStdString();
    // Copies the whole folder before compiling, because one include may bring in another that
    // comes later in the list.
    for (const QString &name : names) {
        QFile file(includes.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        tree.write("shaders/include/" + name.toStdString(), file.readAll().toStdString());
    }
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::string include = "#include \"include/" + name.toStdString() + "\"\n";
        const std::string twice = tree.write("shaders/twice.frag",
                                             "#version 410 core\n" + include + include
                                                 + "out vec4 color;\n"
                                                   "void main() { color = vec4(1.0); }\n");
        LogCapture log;
        Shader shader;
        // A log entry also fails the test, even if create() succeeds, and its text is printed with
        // the name of the include.
        EXPECT_TRUE(shader.create(vertex.c_str(), twice.c_str()));
        for (const std::string &entry : log.entries())
            ADD_FAILURE() << entry;
    }
}

} // namespace
