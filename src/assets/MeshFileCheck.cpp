#include "assets/MeshFileCheck.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <sstream>
#include <string>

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
    if (!plyBodyMinimum(head, &minimum, &headerEnd))
        return {};
    // The last value of an ASCII body may end the file without its separator.
    const std::uint64_t body = std::uint64_t(info.size() - headerEnd) + 1;
    if (minimum > body)
        return "the PLY header declares more elements than the file's " + std::to_string(info.size())
            + " bytes can hold: " + std::string(path);
    return {};
}
