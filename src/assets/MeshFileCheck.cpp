#include "assets/MeshFileCheck.h"

#include "assets/XmlFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A PLY header of a real file is a few hundred bytes; one that has not ended by then is left to
// the import, which refuses it.
constexpr qint64 kMaxPlyHeader = 64 * 1024;

constexpr std::uint64_t kHuge = ~std::uint64_t(0);

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    return a != 0 && b > kHuge / a ? kHuge : a * b;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > kHuge - a ? kHuge : a + b;
}

// Bytes of one binary value of a PLY scalar type; 0 for an unknown type.
std::uint64_t scalarSize(const std::string &type)
{
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8")
        return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16")
        return 2;
    if (type == "int" || type == "uint" || type == "int32" || type == "uint32" || type == "float" || type == "float32")
        return 4;
    if (type == "double" || type == "float64")
        return 8;
    return 0;
}

// The least number of bytes the elements a PLY header declares can take in the body: in ASCII a
// digit and a separator per property, in binary each scalar's size (a list at least its count).
// Nothing when the text is no complete PLY header; the import then says what is wrong.
bool plyBodyMinimum(const QByteArray &head, std::uint64_t *minimum, qint64 *headerEnd)
{
    if (!head.startsWith("ply\n") && !head.startsWith("ply\r\n"))
        return false;
    const int end = head.indexOf("end_header");
    if (end < 0)
        return false;
    const int lineEnd = head.indexOf('\n', end);
    if (lineEnd < 0)
        return false;
    *headerEnd = lineEnd + 1;

    std::istringstream lines(head.left(end).toStdString());
    bool ascii = false;
    std::uint64_t count = 0;        // elements of the current declaration
    std::uint64_t elementBytes = 0; // least bytes of one of them
    std::uint64_t total = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "format") {
            std::string kind;
            words >> kind;
            ascii = kind == "ascii";
        } else if (keyword == "element") {
            total = saturatingAdd(total, saturatingMultiply(count, elementBytes));
            std::string name;
            if (!(words >> name >> count))
                return false;
            elementBytes = 0;
        } else if (keyword == "property") {
            std::string type;
            words >> type;
            if (type == "list")
                words >> type; // the count's type: an empty list holds only the count
            elementBytes += ascii ? 2 : scalarSize(type);
        }
    }
    *minimum = saturatingAdd(total, saturatingMultiply(count, elementBytes));
    return true;
}

// Nesting of any real model: scene graphs are tens of levels deep. The import's parsers of nested
// formats (Collada and X3D in XML, FBX in text and binary, DirectX .x) recurse once per level and
// overflowed the stack some 10,000 levels down, a 130 KB file.
constexpr int kMaxModelNesting = 1024;

// Whether the deepest nesting of a model file stays within the limit: XML elements for a file that
// starts with '<', braces for other text, FBX's node records for a binary FBX file. Other binary
// formats nest by their own rules and are left to the import. `bytes` maps the whole file, read
// by the pages it touches, never copied (a model can be a gigabyte).
bool nestsWithinLimit(QFile &file, const char *bytes, std::size_t size)
{
    std::size_t first = size >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0 ? 3 : 0; // a byte-order mark
    while (first < size && std::isspace(static_cast<unsigned char>(bytes[first])))
        ++first;
    if (first < size && bytes[first] == '<')
        return file.seek(0) && xmlNestsWithin(&file, kMaxModelNesting);
    static const char fbx[] = "Kaydara FBX Binary  "; // with its terminating zero byte
    if (size >= 27 && std::memcmp(bytes, fbx, sizeof fbx) == 0) {
        // Records: end offset, property count, property bytes (32-bit before version 7500, 64-bit
        // from it), a name length byte and the name; nested records follow the properties, ended
        // by a record of zeros.
        std::uint32_t version = 0;
        std::memcpy(&version, bytes + 23, 4);
        const std::size_t word = version >= 7500 ? 8 : 4, header = 3 * word + 1;
        const auto read = [&](std::size_t at) {
            std::uint64_t value = 0;
            std::memcpy(&value, bytes + at, word); // little-endian, as the format is
            return value;
        };
        std::vector<std::uint64_t> ends; // of the records the walk is inside
        for (std::size_t at = 27; at + header <= size;) {
            while (!ends.empty() && at >= ends.back())
                ends.pop_back();
            const std::uint64_t end = read(at);
            if (end == 0) { // the end of a nested list
                at += header;
                continue;
            }
            const std::uint64_t properties = read(at + 2 * word);
            if (end <= at || end > size || properties > size)
                return true; // not what FBX holds: the import refuses it
            const std::uint64_t children = at + header + std::uint8_t(bytes[at + 3 * word]) + properties;
            if (children > end)
                return true;
            if (children < end) {
                ends.push_back(end);
                if (ends.size() > std::size_t(kMaxModelNesting))
                    return false;
            }
            at = std::size_t(children < end ? children : end);
        }
        return true;
    }
    if (std::memchr(bytes, 0, std::min<std::size_t>(size, 64 * 1024)))
        return true; // some other binary format
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '{' && ++depth > kMaxModelNesting)
            return false;
        if (bytes[i] == '}' && depth > 0)
            --depth;
    }
    return true;
}

} // namespace

std::string meshFileProblem(const char *path)
{
    const QString name = QFile::decodeName(path);
    const QFileInfo info(name);
    if (info.exists() && !info.isFile())
        return "not a regular file: " + std::string(path);
    QFile file(name);
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        return {}; // the import gives its own message for a file it cannot open
    const QByteArray head = file.read(kMaxPlyHeader);
    std::uint64_t minimum = 0;
    qint64 headerEnd = 0;
    if (!plyBodyMinimum(head, &minimum, &headerEnd)) {
        const auto *bytes = info.size() > 0 ? reinterpret_cast<const char *>(file.map(0, info.size())) : nullptr;
        if (bytes && !nestsWithinLimit(file, bytes, std::size_t(info.size())))
            return "the model nests deeper than " + std::to_string(kMaxModelNesting) + " levels: " + std::string(path);
        return {};
    }
    // The last value of an ASCII body may end the file without its separator.
    const std::uint64_t body = std::uint64_t(info.size() - headerEnd) + 1;
    if (minimum > body)
        return "the PLY header declares more elements than the file's " + std::to_string(info.size())
            + " bytes can hold: " + std::string(path);
    return {};
}
