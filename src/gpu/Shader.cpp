#include "gpu/Shader.h"

#include <glad/gl.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace {

constexpr char kKeyword[] = "#include";
constexpr std::size_t kKeywordLength = sizeof(kKeyword) - 1;
constexpr std::size_t kMaxIncludeName = 255;
constexpr int kInfoLogSize = 512;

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

// Stage shader objects of one build; deleted however the build ends.
struct StageShaders {
    std::vector<GLuint> names;
    StageShaders() = default;
    StageShaders(const StageShaders &) = delete;
    StageShaders &operator=(const StageShaders &) = delete;
    ~StageShaders()
    {
        for (GLuint name : names)
            glDeleteShader(name);
    }
};

bool compileStage(GLenum type, const std::string &source, const char *failureMessage, StageShaders &stages)
{
    const GLuint shader = glCreateShader(type);
    stages.names.push_back(shader);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        char log[kInfoLogSize] = {};
        glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log);
        qDebug() << failureMessage << log;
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
    std::string vertexSource;
    std::string fragmentSource;
    std::string geometrySource;
    bool expanded = false;

    std::ifstream vertexFile;
    std::ifstream fragmentFile;
    std::ifstream geometryFile;
    vertexFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    fragmentFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    geometryFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    try {
        // Both are opened before either is read: a missing fragment file fails first.
        vertexFile.open(vertexPath);
        fragmentFile.open(fragmentPath);
        expanded = expandInto(vertexPath, vertexFile, vertexSource)
            && expandInto(fragmentPath, fragmentFile, fragmentSource);
        if (expanded) {
            vertexFile.close();
            fragmentFile.close();
        }
        if (expanded && geometryPath) {
            geometryFile.open(geometryPath);
            expanded = expandInto(geometryPath, geometryFile, geometrySource);
            if (expanded)
                geometryFile.close();
        }
    } catch (const std::ios_base::failure &) {
        expanded = false;
    }
    if (!expanded) {
        qDebug() << "Error loading shader file";
        return false;
    }

    StageShaders stages;
    if (!compileStage(GL_VERTEX_SHADER, vertexSource, "ERROR::SHADER::VERTEX::COMPILATION_FAILED\n", stages))
        return false;
    if (!compileStage(GL_FRAGMENT_SHADER, fragmentSource, "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n", stages))
        return false;
    if (geometryPath
        && !compileStage(GL_GEOMETRY_SHADER, geometrySource, "ERROR::SHADER::GEOMETRY::COMPILATION_FAILED\n",
                         stages))
        return false;

    program = glCreateProgram();
    for (GLuint stage : stages.names)
        glAttachShader(program, stage);
    glLinkProgram(program);
    // Detached so that deleting them frees them now rather than with the program.
    for (GLuint stage : stages.names)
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
