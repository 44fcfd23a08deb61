#include "gpu/Shader.h"

#include "gpu/GlName.h"

#include <glad/gl.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <fstream>
#include <vector>

namespace {

constexpr int kInfoLogSize = 512;
// Vertex, fragment and the optional geometry stage.
constexpr std::size_t kMaxStages = 3;

// One stage of a program: its kind, its file and what a failed compile logs.
struct Stage {
    GLenum type;
    const char *path;
    const char *compileFailure;
};

// A stage's expanded text and where its lines came from.
struct StageSource {
    std::string text;
    SourceMap map;
};

// Compiles one stage into a new shader object kept in `compiled` (deleted with it, whatever
// happens next); false, logged with the info log, when it does not compile.
bool compileStage(const Stage &stage, const StageSource &source, std::vector<ShaderName> &compiled)
{
    const GLuint shader = compiled.emplace_back(glCreateShader(stage.type));
    const char *text = source.text.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        char log[kInfoLogSize] = {};
        glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log);
        qDebug() << stage.compileFailure << source.map.nameLines(log).c_str();
        return false;
    }
    return true;
}

// Opens a source file; only a regular file, since opening a FIFO blocks until a writer comes and
// a device never ends. Throws as the stream's own failures do.
void openSource(std::ifstream &stream, const char *path)
{
    if (!QFileInfo(QFile::decodeName(path)).isFile())
        throw std::ios_base::failure("not a regular file");
    stream.open(path);
}

// Expands one source file open on `stream` into `out`; false when an include failed.
bool expandInto(const char *path, std::ifstream &stream, StageSource &out)
{
    SourceText text = loadShaderSource(path, stream, &out.map);
    if (!text)
        return false;
    out.text.assign(text.get());
    return true;
}

// Every file is opened before any is read, so a missing file fails before an include is looked at.
bool readStages(const Stage *stages, std::size_t count, StageSource *sources)
{
    std::array<std::ifstream, kMaxStages> files;
    try {
        for (std::size_t i = 0; i < count; ++i) {
            files[i].exceptions(std::ifstream::failbit | std::ifstream::badbit);
            openSource(files[i], stages[i].path);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!expandInto(stages[i].path, files[i], sources[i]))
                return false;
            files[i].close();
        }
    } catch (const std::ios_base::failure &) {
        return false;
    }
    return true;
}

} // namespace

Shader::~Shader()
{
    if (program == 0)
        return;
    // A current program is only flagged for deletion and stays alive under a dead name.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (GLuint(current) == program)
        glUseProgram(0);
    glDeleteProgram(program);
}

bool Shader::create(const char *vertexPath, const char *fragmentPath, const char *geometryPath)
{
    const Stage stages[kMaxStages] = {
        {GL_VERTEX_SHADER, vertexPath, "ERROR::SHADER::VERTEX::COMPILATION_FAILED\n"},
        {GL_FRAGMENT_SHADER, fragmentPath, "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n"},
        {GL_GEOMETRY_SHADER, geometryPath, "ERROR::SHADER::GEOMETRY::COMPILATION_FAILED\n"},
    };
    const std::size_t count = geometryPath ? 3 : 2;
    std::array<StageSource, kMaxStages> sources;
    if (!readStages(stages, count, sources.data())) {
        qDebug() << "Error loading shader file";
        return false;
    }

    std::vector<ShaderName> compiled;
    for (std::size_t i = 0; i < count; ++i) {
        if (!compileStage(stages[i], sources[i], compiled))
            return false;
    }

    program = glCreateProgram();
    for (const ShaderName &stage : compiled)
        glAttachShader(program, stage);
    glLinkProgram(program);
    // Detached so that deleting them frees them now rather than with the program.
    for (const ShaderName &stage : compiled)
        glDetachShader(program, stage);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        char log[kInfoLogSize] = {};
        glGetProgramInfoLog(program, kInfoLogSize, nullptr, log);
        qDebug() << "ERROR::SHADER::PROGRAM::LINKING_FAILED\n" << log;
        return false;
    }
    return true;
}

std::int32_t Shader::uniformLocation(std::string_view name)
{
    const auto found = uniformLocations.find(name);
    if (found != uniformLocations.end())
        return found->second;
    std::string key(name);
    const GLint location = glGetUniformLocation(program, key.c_str());
    uniformLocations.emplace(std::move(key), location);
    return location;
}

void Shader::setMat4(std::string_view name, const float *m)
{
    glUniformMatrix4fv(uniformLocation(name), 1, GL_FALSE, m);
}

void Shader::setVec3(std::string_view name, const float *v)
{
    glUniform3fv(uniformLocation(name), 1, v);
}

void Shader::setVec4(std::string_view name, const float *v)
{
    glUniform4fv(uniformLocation(name), 1, v);
}

void Shader::setInt(std::string_view name, std::int32_t i)
{
    glUniform1i(uniformLocation(name), i);
}

void Shader::setFloat(std::string_view name, float f)
{
    glUniform1f(uniformLocation(name), f);
}
