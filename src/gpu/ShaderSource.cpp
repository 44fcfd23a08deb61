#include "gpu/ShaderSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

constexpr char kVersion[] = "#version";

// Whether the `#version` directive at `directive` gives `#line N` the meaning of GLSL 3.30 and
// ES 3.00 on (the next line is N) rather than the earlier one (the next line is N + 1).
bool nextLineIsMarked(const char *directive)
{
    const char *pos = directive + std::strlen(kVersion);
    char *end = nullptr;
    const long version = std::strtol(pos, &end, 10);
    while (isBlank(*end))
        ++end;
    return version >= 330 || (version >= 300 && std::strncmp(end, "es", 2) == 0);
}

// A directive may only start a line.
bool atLineStart(const std::string &text)
{
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return end > 0 && text[end - 1] == '\n';
}

// One expansion's state. `active`: canonical paths of the files being expanded, outermost
// first; a file met again while it is still open is a cycle, and its length is the depth.
// `canonical`: the files by source-string number.
struct Expansion {
    std::vector<QString> active;
    int includes = 0;
    std::vector<QString> canonical;
    SourceMap map;
    std::string out;
    int outLine = 1; // the line at the end of `out`
    int markedFile = 0; // the source string the compiler is in, by the last `#line`
    int markShift = -1; // 0 or 1, from the `#version`, once it is in `out`
    std::size_t versionScan = 0; // `out` before this holds no `#version`

    // Appends text of `file` that starts on its line `fileLine`. Where the text changes file,
    // a `#line` mark gives the compiler the new source-string number at the next line start.
    void append(const char *text, std::size_t length, int file, int fileLine)
    {
        while (length > 0) {
            if (file != markedFile && atLineStart(out))
                mark(file);
            std::size_t take = length;
            if (file != markedFile) {
                // On a line begun by another file: up to the next line start, where a mark can go.
                if (const void *newline = std::memchr(text, '\n', length))
                    take = std::size_t(static_cast<const char *>(newline) - text) + 1;
            }
            addRun(file, fileLine);
            out.append(text, take);
            const int newlines = int(std::count(text, text + take, '\n'));
            outLine += newlines;
            fileLine += newlines;
            text += take;
            length -= take;
        }
    }

    // The mark keeps the expanded text's own line count: a line number alone finds its file,
    // since compilers drop the string number from many messages (Mesa from most). None stands
    // before the `#version` line, which only comments and white space may precede.
    void mark(int file)
    {
        if (markShift < 0) {
            const std::size_t from = versionScan;
            versionScan = out.size() < sizeof(kVersion) ? 0 : out.size() - sizeof(kVersion);
            const std::size_t found = out.find(kVersion, from);
            if (found == std::string::npos)
                return;
            markShift = nextLineIsMarked(out.c_str() + found) ? 0 : 1;
        }
        out += "#line " + std::to_string(outLine + 1 - markShift) + ' ' + std::to_string(file) + '\n';
        ++outLine;
        markedFile = file;
    }

    void addRun(int file, int fileLine)
    {
        if (!map.runs.empty()) {
            const SourceMap::Run &last = map.runs.back();
            if (last.file == file && last.fileLine + (outLine - last.firstLine) == fileLine)
                return;
        }
        map.runs.push_back({outLine, file, fileLine});
    }
};

int sourceNumber(Expansion &expansion, const QString &canonical, const QString &shown)
{
    const auto found = std::find(expansion.canonical.begin(), expansion.canonical.end(), canonical);
    if (found != expansion.canonical.end())
        return int(found - expansion.canonical.begin());
    expansion.canonical.push_back(canonical);
    expansion.map.files.push_back(QFile::encodeName(shown).toStdString());
    return int(expansion.map.files.size()) - 1;
}

bool expandFile(const QString &path, const QString &shown, std::istream &stream, Expansion &expansion);

bool expandInclude(const QString &path, const QString &shown, Expansion &expansion)
{
    if (int(expansion.active.size()) >= kMaxIncludeDepth || ++expansion.includes > kMaxIncludes)
        return false;
    // Checked before opening: opening a FIFO blocks until a writer comes, a device never ends.
    const QFileInfo info(path);
    if (!info.isFile() || std::uint64_t(info.size()) > kMaxSourceBytes)
        return false;
    const QString canonical = info.canonicalFilePath();
    if (std::find(expansion.active.begin(), expansion.active.end(), canonical) != expansion.active.end())
        return false;
    std::ifstream stream(QFile::encodeName(path).constData());
    if (!stream.is_open())
        return false;
    expansion.active.push_back(canonical);
    const bool expanded = expandFile(path, shown, stream, expansion);
    expansion.active.pop_back();
    return expanded;
}

// Appends the file's text to the expansion with every directive replaced by the named file's
// expanded text. `shown`: the file as the top path and the directives spell it.
bool expandFile(const QString &path, const QString &shown, std::istream &stream, Expansion &expansion)
{
    const SourceText owned = readWhole(stream);
    if (!owned)
        return false;
    const char *text = owned.get();
    const QString directory = QFileInfo(path).absolutePath();
    const QString shownDirectory = QFileInfo(shown).path();
    const int number = sourceNumber(expansion, expansion.active.back(), shown);

    int line = 1; // the file's line at `copied`
    std::size_t copied = 0; // the file's text before this is in the expansion
    const auto copyTo = [&](std::size_t end) {
        expansion.append(text + copied, end - copied, number, line);
        line += int(std::count(text + copied, text + end, '\n'));
        copied = end;
        return expansion.out.size() <= kMaxSourceBytes;
    };

    std::size_t scan = 0;
    for (;;) {
        const char *keyword = std::strstr(text + scan, kKeyword);
        if (!keyword)
            return copyTo(std::strlen(text));
        const std::size_t start = std::size_t(keyword - text);
        std::size_t pos = start + kKeywordLength;
        if (!isSpace(text[pos])) {
            scan = pos;
            continue;
        }
        while (isSpace(text[pos]))
            ++pos;
        // The opening delimiter is skipped unexamined, but never past the terminating NUL.
        if (text[pos] == '\0')
            return false;
        ++pos;
        const char *closing = std::strchr(text + pos, '"');
        if (!closing)
            return false;
        const std::size_t nameLength = std::size_t(closing - (text + pos));
        if (nameLength > kMaxIncludeName)
            return false;

        if (!copyTo(start))
            return false;
        // The directive goes, with the line ends inside it; what follows its closing quote stays.
        const std::size_t end = std::size_t(closing - text) + 1;
        line += int(std::count(text + start, text + end, '\n'));
        copied = scan = end;
        const QString name = QString::fromUtf8(text + pos, int(nameLength));
        if (!expandInclude(QDir::cleanPath(directory + QLatin1Char('/') + name),
                           QDir::cleanPath(shownDirectory + QLatin1Char('/') + name), expansion))
            return false;
        if (expansion.out.size() > kMaxSourceBytes)
            return false;
    }
}

} // namespace

SourceText loadShaderSource(const char *filePath, std::istream &stream, SourceMap *map)
{
    const QString shown = QFile::decodeName(filePath);
    const QString path = QFileInfo(shown).absoluteFilePath();
    Expansion expansion;
    expansion.active.push_back(QFileInfo(path).canonicalFilePath());
    if (!expandFile(path, shown, stream, expansion))
        return nullptr;
    SourceText text = allocateText(expansion.out.size());
    if (!text)
        return nullptr;
    std::memcpy(text.get(), expansion.out.c_str(), expansion.out.size() + 1);
    if (map)
        *map = std::move(expansion.map);
    return text;
}
