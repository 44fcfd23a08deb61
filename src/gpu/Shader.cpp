#include "gpu/Shader.h"

#include "gpu/GlName.h"

#include <glad/gl.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace {

constexpr char kKeyword[] = "#include";
constexpr std::size_t kKeywordLength = sizeof(kKeyword) - 1;
constexpr std::size_t kMaxIncludeName = 255;
constexpr int kInfoLogSize = 512;
// Vertex, fragment and the optional geometry stage.
constexpr std::size_t kMaxStages = 3;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

SourceText allocateText(std::size_t length)
{
    return SourceText(static_cast<char *>(std::malloc(length + 1)));
}

// The whole stream as one NUL-terminated buffer. A stream with exceptions enabled throws from
// here instead of returning null.
SourceText readWhole(std::istream &stream)
{
    stream.ignore(std::numeric_limits<std::streamsize>::max());
    const std::streamsize length = stream.gcount();
    if (stream.fail())
        return nullptr;
    stream.clear();
    stream.seekg(0, std::ios::beg);
    SourceText text = allocateText(std::size_t(length));
    if (!text)
        return nullptr;
    stream.read(text.get(), length);
    if (stream.gcount() != length)
        return nullptr;
    text.get()[length] = '\0';
    return text;
}

// Canonical paths of the files being expanded, outermost first: a file met again while it is
// still open is a cycle.
using ActiveFiles = std::vector<QString>;

SourceText expandFile(const QString &path, std::istream &stream, ActiveFiles &active);

SourceText expandInclude(const QString &path, ActiveFiles &active)
{
    std::ifstream stream(QFile::encodeName(path).constData());
    if (!stream.is_open())
        return nullptr;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (std::find(active.begin(), active.end(), canonical) != active.end())
        return nullptr;
    active.push_back(canonical);
    SourceText text = expandFile(path, stream, active);
    active.pop_back();
    return text;
}

// Replaces text[start, end) with `inserted`.
SourceText splice(const char *text, std::size_t start, std::size_t end, const char *inserted)
{
    const std::size_t insertedLength = std::strlen(inserted);
    const std::size_t tailLength = std::strlen(text + end);
    SourceText result = allocateText(start + insertedLength + tailLength);
    if (!result)
        return nullptr;
    std::memcpy(result.get(), text, start);
    std::memcpy(result.get() + start, inserted, insertedLength);
    std::memcpy(result.get() + start + insertedLength, text + end, tailLength + 1);
    return result;
}

SourceText expandFile(const QString &path, std::istream &stream, ActiveFiles &active)
{
    SourceText text = readWhole(stream);
    if (!text)
        return nullptr;
    const QString directory = QFileInfo(path).absolutePath();

    std::size_t scan = 0;
    for (;;) {
        const char *base = text.get();
        const char *keyword = std::strstr(base + scan, kKeyword);
        if (!keyword)
            return text;
        const std::size_t start = std::size_t(keyword - base);
        std::size_t pos = start + kKeywordLength;
        if (!isSpace(base[pos])) {
            scan = pos;
            continue;
        }
        while (isSpace(base[pos]))
            ++pos;
        // The opening delimiter is skipped unexamined, but never past the terminating NUL.
        if (base[pos] == '\0')
            return nullptr;
        ++pos;
        const char *closing = std::strchr(base + pos, '"');
        if (!closing)
            return nullptr;
        const std::size_t nameLength = std::size_t(closing - (base + pos));
        if (nameLength > kMaxIncludeName)
            return nullptr;

        const QString name = QString::fromUtf8(base + pos, int(nameLength));
        SourceText included = expandInclude(QDir::cleanPath(directory + QLatin1Char('/') + name), active);
        if (!included)
            return nullptr;
        text = splice(base, start, std::size_t(closing - base) + 1, included.get());
        if (!text)
            return nullptr;
        // The inserted text is already expanded; scanning it again finds only keywords left alone.
        scan = start;
    }
}

// One stage of a program: its kind, its file and what a failed compile logs.
struct Stage {
    GLenum type;
    const char *path;
    const char *compileFailure;
};

// Compiles one stage into a new shader object kept in `compiled` (deleted with it, whatever
// happens next); false, logged with the info log, when it does not compile.
bool compileStage(const Stage &stage, const std::string &source, std::vector<ShaderName> &compiled)
{
    const GLuint shader = compiled.emplace_back(glCreateShader(stage.type));
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        char log[kInfoLogSize] = {};
        glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log);
        qDebug() << stage.compileFailure << log;
        return false;
    }
    return true;
}

// Expands one source file open on `stream` into `out`; false when an include failed.
bool expandInto(const char *path, std::ifstream &stream, std::string &out)
{
    SourceText text = loadShaderSource(path, stream);
    if (!text)
        return false;
    out.assign(text.get());
    return true;
}

// Every file is opened before any is read, so a missing file fails before an include is looked at.
bool readStages(const Stage *stages, std::size_t count, std::string *sources)
{
    std::array<std::ifstream, kMaxStages> files;
    try {
        for (std::size_t i = 0; i < count; ++i) {
            files[i].exceptions(std::ifstream::failbit | std::ifstream::badbit);
            files[i].open(stages[i].path);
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

SourceText loadShaderSource(const char *filePath, std::istream &stream)
{
    const QString path = QFileInfo(QFile::decodeName(filePath)).absoluteFilePath();
    ActiveFiles active{QFileInfo(path).canonicalFilePath()};
    return expandFile(path, stream, active);
}

Shader::~Shader()
{
    if (program != 0)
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
    std::array<std::string, kMaxStages> sources;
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

void Shader::setInt(std::string_view name, std::int32_t i)
{
    glUniform1i(uniformLocation(name), i);
}

void Shader::setFloat(std::string_view name, float f)
{
    glUniform1f(uniformLocation(name), f);
}
