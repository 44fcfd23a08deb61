/*
 * Sums a lower bound on a PLY file's body size from its text header. The header is walked line by
 * line: properties add to the size of the element being declared, and the next element line, or
 * the end of the loop, adds count times size to a saturating total.
 */
#include "assets/meshcheck/Ply.h"

#include "assets/meshcheck/ByteScan.h"

#include <sstream>
#include <string>

namespace meshcheck {

namespace {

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

} // namespace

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

    // Holds just the text before end_header. Extraction with >> takes the carriage return of a
    // CRLF line as whitespace, so both line endings parse alike.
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
            // count and elementBytes still describe the previous element here; at the first
            // declaration both are 0 and add nothing.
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
            // Three float properties make 12 bytes in binary and 6 in ASCII. An unknown binary
            // type adds 0, which keeps the sum a lower bound.
            elementBytes += ascii ? 2 : scalarSize(type);
        }
    }
    *minimum = saturatingAdd(total, saturatingMultiply(count, elementBytes));
    return true;
}

} // namespace meshcheck
