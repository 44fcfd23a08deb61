#include "gpu/ShaderSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr char kKeyword[] = "#include";
constexpr std::size_t kKeywordLength = sizeof(kKeyword) - 1;
constexpr std::size_t kMaxIncludeName = 255;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

SourceText allocateText(std::size_t length)
{
    return SourceText(static_cast<char *>(std::malloc(length + 1)));
}

using namespace shader_limits;

// The whole stream as one NUL-terminated buffer. A stream with exceptions enabled throws from
// here instead of returning null.
SourceText readWhole(std::istream &stream)
{
    // One byte past the limit is enough to know the text is too long.
    stream.ignore(std::streamsize(kMaxSourceBytes) + 1);
    const std::streamsize length = stream.gcount();
    if (stream.fail() || std::size_t(length) > kMaxSourceBytes)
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

// One expansion's state. `active`: canonical paths of the files being expanded, outermost
// first; a file met again while it is still open is a cycle, and its length is the depth.
struct Expansion {
    std::vector<QString> active;
    int includes = 0;
};

SourceText expandFile(const QString &path, std::istream &stream, Expansion &expansion);

SourceText expandInclude(const QString &path, Expansion &expansion)
{
    if (int(expansion.active.size()) >= kMaxIncludeDepth || ++expansion.includes > kMaxIncludes)
        return nullptr;
    // Checked before opening: opening a FIFO blocks until a writer comes, a device never ends.
    const QFileInfo info(path);
    if (!info.isFile() || std::uint64_t(info.size()) > kMaxSourceBytes)
        return nullptr;
    const QString canonical = info.canonicalFilePath();
    if (std::find(expansion.active.begin(), expansion.active.end(), canonical) != expansion.active.end())
        return nullptr;
    std::ifstream stream(QFile::encodeName(path).constData());
    if (!stream.is_open())
        return nullptr;
    expansion.active.push_back(canonical);
    SourceText text = expandFile(path, stream, expansion);
    expansion.active.pop_back();
    return text;
}

// Replaces text[start, end) with `inserted`.
SourceText splice(const char *text, std::size_t start, std::size_t end, const char *inserted)
{
    const std::size_t insertedLength = std::strlen(inserted);
    const std::size_t tailLength = std::strlen(text + end);
    if (start + insertedLength + tailLength > kMaxSourceBytes)
        return nullptr;
    SourceText result = allocateText(start + insertedLength + tailLength);
    if (!result)
        return nullptr;
    std::memcpy(result.get(), text, start);
    std::memcpy(result.get() + start, inserted, insertedLength);
    std::memcpy(result.get() + start + insertedLength, text + end, tailLength + 1);
    return result;
}

SourceText expandFile(const QString &path, std::istream &stream, Expansion &expansion)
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
        SourceText included = expandInclude(QDir::cleanPath(directory + QLatin1Char('/') + name), expansion);
        if (!included)
            return nullptr;
        text = splice(base, start, std::size_t(closing - base) + 1, included.get());
        if (!text)
            return nullptr;
        // The inserted text is already expanded; scanning it again finds only keywords left alone.
        scan = start;
    }
}

} // namespace

SourceText loadShaderSource(const char *filePath, std::istream &stream)
{
    const QString path = QFileInfo(QFile::decodeName(filePath)).absoluteFilePath();
    Expansion expansion;
    expansion.active.push_back(QFileInfo(path).canonicalFilePath());
    return expandFile(path, stream, expansion);
}

