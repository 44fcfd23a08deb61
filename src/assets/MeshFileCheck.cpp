#include "assets/MeshFileCheck.h"

#include "assets/XmlFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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

// Where a text file's content starts: past a byte-order mark and white space.
std::size_t firstSignificantByte(const char *bytes, std::size_t size)
{
    std::size_t first = size >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    while (first < size && std::isspace(static_cast<unsigned char>(bytes[first])))
        ++first;
    return first;
}

// Nesting of any real model: scene graphs are tens of levels deep. The import's parsers of nested
// formats (Collada and X3D in XML, FBX in text and binary, DirectX .x) recurse once per level and
// overflowed the stack some 10,000 levels down, a 130 KB file.
constexpr int kMaxModelNesting = 1024;

// The whole number at `at` in [at, end), after blanks; advances `at` past it. Nothing when none.
std::optional<std::int64_t> readInteger(const char *bytes, std::size_t &at, std::size_t end)
{
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
    const bool negative = at < end && bytes[at] == '-';
    const std::size_t digits = negative ? ++at : at;
    std::uint64_t value = 0;
    for (; at < end && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        value = saturatingAdd(saturatingMultiply(value, 10), std::uint64_t(bytes[at] - '0'));
    if (at == digits)
        return std::nullopt;
    const auto magnitude = std::int64_t(std::min<std::uint64_t>(value, INT64_MAX));
    return negative ? -magnitude : magnitude;
}

// Whether the text at `at` starts with `word`, after blanks; advances `at` past it when it does.
bool readWord(const char *bytes, std::size_t &at, std::size_t end, const char *word)
{
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
    const std::size_t length = std::strlen(word);
    if (end - at < length || std::memcmp(bytes + at, word, length) != 0)
        return false;
    at += length;
    return true;
}

// Whether an AC3D file's objects nest within the limit: each "OBJECT" line is followed, past its
// own data, by "kids N" and then its N children.
bool ac3dNestsWithin(const char *bytes, std::size_t size)
{
    std::vector<std::int64_t> unread; // children still to come, per open object
    for (std::size_t at = 0; at < size;) {
        const char *newline = static_cast<const char *>(std::memchr(bytes + at, '\n', size - at));
        const std::size_t end = newline ? std::size_t(newline - bytes) : size;
        if (readWord(bytes, at, end, "OBJECT")) {
            if (!unread.empty())
                --unread.back();
        } else if (readWord(bytes, at, end, "kids")) {
            if (const std::optional<std::int64_t> kids = readInteger(bytes, at, end); kids && *kids > 0) {
                unread.push_back(*kids);
                if (unread.size() > std::size_t(kMaxModelNesting))
                    return false;
            } else {
                while (!unread.empty() && unread.back() <= 0)
                    unread.pop_back();
            }
        }
        at = end + 1;
    }
    return true;
}

// Whether chains of parents (an element to its parent; an element whose parent is none of them is
// a root) stay within the nesting limit. Elements in a loop of parents are never reached from a
// root: a loop counts as no depth.
bool parentChainsWithin(const QHash<std::int64_t, std::int64_t> &parents)
{
    QHash<std::int64_t, int> depths; // of the elements walked so far; 0 in a loop
    std::vector<std::int64_t> path;
    QSet<std::int64_t> onPath;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        path.clear();
        onPath.clear();
        std::int64_t element = it.key();
        int depth = 0;
        while (true) {
            if (const auto known = depths.constFind(element); known != depths.cend()) {
                depth = *known;
                break;
            }
            const auto parent = parents.constFind(element);
            if (parent == parents.cend()) // a root's parent
                break;
            if (onPath.contains(element)) {
                for (const std::int64_t looped : path)
                    depths.insert(looped, 0);
                path.clear();
                break;
            }
            path.push_back(element);
            onPath.insert(element);
            element = *parent;
        }
        for (auto walked = path.rbegin(); walked != path.rend(); ++walked) {
            depths.insert(*walked, ++depth);
            if (depth > kMaxModelNesting)
                return false;
        }
    }
    return true;
}

// Whether a 3DS file's keyframer nodes nest within the limit. Chunks: a 16-bit ID and a 32-bit
// length (its header included); the keyframer (0xB000) holds a chunk per node (0xB001 to 0xB007),
// each with its ID (0xB030) and a header (0xB010: name, two flags, then the parent's ID, 0xFFFF
// for none). A node without an ID chunk takes its place in the list.
bool tdsNestsWithin(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, std::int64_t> parents;
    const auto chunk = [&](std::size_t at, std::uint16_t *id, std::size_t *end) {
        if (size - at < 6)
            return false;
        std::uint32_t length = 0;
        std::memcpy(id, bytes + at, 2);
        std::memcpy(&length, bytes + at + 2, 4);
        if (length < 6 || length > size - at)
            return false;
        *end = at + length;
        return true;
    };
    std::uint16_t id = 0;
    std::size_t mainEnd = 0;
    if (!chunk(0, &id, &mainEnd))
        return true;
    std::int64_t listed = 0;
    for (std::size_t at = 6, end = 0; at < mainEnd && chunk(at, &id, &end); at = end) {
        if (id != 0xB000)
            continue;
        for (std::size_t node = at + 6, nodeEnd = 0; node < end && chunk(node, &id, &nodeEnd); node = nodeEnd) {
            if (id < 0xB001 || id > 0xB007)
                continue;
            std::int64_t self = listed++, parent = -1;
            for (std::size_t part = node + 6, partEnd = 0; part < nodeEnd && chunk(part, &id, &partEnd);
                 part = partEnd) {
                if (id == 0xB030 && partEnd - part >= 8) {
                    std::uint16_t value = 0;
                    std::memcpy(&value, bytes + part + 6, 2);
                    self = value;
                } else if (id == 0xB010) {
                    const char *name = static_cast<const char *>(std::memchr(bytes + part + 6, 0, partEnd - part - 6));
                    if (name && std::size_t(name - bytes) + 7 <= partEnd) {
                        std::uint16_t value = 0;
                        std::memcpy(&value, name + 5, 2);
                        parent = value;
                    }
                }
            }
            if (parent != 0xFFFF)
                parents.insert(self, parent);
        }
    }
    return parentChainsWithin(parents);
}

// Whether a Blitz3D file's nodes nest within the limit. Chunks: a 4-byte tag and a 32-bit length
// of what follows; a NODE chunk holds a name (ending in a zero byte), 10 floats, then its chunks,
// NODE chunks among them.
bool b3dNestsWithin(const char *bytes, std::size_t size)
{
    std::vector<std::size_t> ends = {size}; // of the chunks the walk is inside, NODE chunks alone counted
    std::size_t nodes = 0;
    for (std::size_t at = 12; at + 8 <= size;) { // past "BB3D", its length and the version
        while (ends.size() > 1 && at >= ends.back()) {
            ends.pop_back();
            --nodes;
        }
        if (ends.back() - at < 8)
            return true; // a chunk across its parent's end: the import refuses it
        std::uint32_t length = 0;
        std::memcpy(&length, bytes + at + 4, 4);
        if (length > ends.back() - at - 8)
            return true;
        const std::size_t end = at + 8 + length;
        if (std::memcmp(bytes + at, "NODE", 4) != 0) {
            at = end;
            continue;
        }
        const char *name = static_cast<const char *>(std::memchr(bytes + at + 8, 0, length));
        if (!name || std::size_t(name - bytes) + 1 + 40 > end)
            return true;
        ends.push_back(end);
        if (++nodes > std::size_t(kMaxModelNesting))
            return false;
        at = std::size_t(name - bytes) + 1 + 40;
    }
    return true;
}

// Whether a Valve SMD file's bones nest within the limit: its "nodes" section lists each bone as
// `ID "name" PARENT`, -1 for a root. Bones in a loop of parents are never reached by the import,
// which loads such a file, so a loop counts as no depth.
bool smdNestsWithin(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, std::int64_t> parents;
    bool inNodes = false;
    for (std::size_t at = 0; at < size;) {
        const char *newline = static_cast<const char *>(std::memchr(bytes + at, '\n', size - at));
        const std::size_t end = newline ? std::size_t(newline - bytes) : size;
        if (!inNodes) {
            inNodes = readWord(bytes, at, end, "nodes");
        } else if (readWord(bytes, at, end, "end")) {
            break;
        } else if (const std::optional<std::int64_t> id = readInteger(bytes, at, end);
                   id && readWord(bytes, at, end, "\"")) {
            const char *quote = static_cast<const char *>(std::memchr(bytes + at, '"', end - at));
            at = quote ? std::size_t(quote - bytes) + 1 : end;
            if (const std::optional<std::int64_t> parent = readInteger(bytes, at, end))
                parents.insert(*id, *parent);
        }
        at = end + 1;
    }
    return parentChainsWithin(parents);
}

bool isBinaryFbx(const char *bytes, std::size_t size)
{
    static const char fbx[] = "Kaydara FBX Binary  "; // with its terminating zero byte
    return size >= 27 && std::memcmp(bytes, fbx, sizeof fbx) == 0;
}

// A record of a binary FBX file: its depth (1 at the top), name and property bytes, and whether
// records nest in it.
struct FbxRecord {
    std::size_t depth;
    std::string_view name;
    std::string_view properties;
    bool hasChildren;
};

// Walks the records of a binary FBX file in order, calling `visit` for each until it returns false
// (then false). Records: end offset, property count, property bytes (32-bit before version 7500,
// 64-bit from it), a name length byte and the name; nested records follow the properties, ended
// by a record of zeros. At anything that is not what FBX holds the walk ends, true: the import
// refuses such a file.
template <typename Visit>
bool walkFbxRecords(const char *bytes, std::size_t size, Visit visit)
{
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
            return true;
        const std::size_t nameLength = std::uint8_t(bytes[at + 3 * word]);
        const std::uint64_t children = at + header + nameLength + properties;
        if (children > end)
            return true;
        const FbxRecord record{ends.size() + 1, std::string_view(bytes + at + header, nameLength),
                               std::string_view(bytes + at + header + nameLength, std::size_t(properties)),
                               children < end};
        if (!visit(record))
            return false;
        if (children < end)
            ends.push_back(end);
        at = std::size_t(children < end ? children : end);
    }
    return true;
}

// Whether the deepest nesting of a model file stays within the limit: XML elements for a file that
// starts with '<', AC3D's objects, SMD's bones, 3DS keyframer nodes, B3D's nodes, braces for other text, FBX's node
// records for a binary FBX file. Other binary formats nest by their own rules and are left to the import. `bytes` maps
// the whole file, read by the pages it touches, never copied (a model can be a gigabyte).
bool nestsWithinLimit(QFile &file, const char *bytes, std::size_t size)
{
    const std::size_t first = firstSignificantByte(bytes, size);
    if (first < size && bytes[first] == '<')
        return file.seek(0) && xmlNestsWithin(&file, kMaxModelNesting);
    if (isBinaryFbx(bytes, size))
        return walkFbxRecords(bytes, size, [](const FbxRecord &record) {
            return !record.hasChildren || record.depth <= std::size_t(kMaxModelNesting);
        });
    if (size >= 6 && std::uint8_t(bytes[0]) == 0x4D && std::uint8_t(bytes[1]) == 0x4D)
        return tdsNestsWithin(bytes, size);
    if (size >= 12 && std::memcmp(bytes, "BB3D", 4) == 0)
        return b3dNestsWithin(bytes, size);
    if (std::memchr(bytes, 0, std::min<std::size_t>(size, 64 * 1024)))
        return true; // some other binary format
    if (size >= 4 && std::memcmp(bytes, "AC3D", 4) == 0)
        return ac3dNestsWithin(bytes, size);
    if (size - first >= 7 && std::memcmp(bytes + first, "version", 7) == 0)
        return smdNestsWithin(bytes, size);
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '{' && ++depth > kMaxModelNesting)
            return false;
        if (bytes[i] == '}' && depth > 0)
            --depth;
    }
    return true;
}

// Copies of nodes a scene may expand into beyond what its file spells out: the import makes a copy
// of a node for every parent that lists it, so nodes listed twice per level double per level (an
// 810-byte glTF file of 20 levels took 1.4 GB, 23 levels 9.9 GB; Collada's instance_node the
// same). A tree, or instancing spelled out in full, never expands past the file's own count.
constexpr std::uint64_t kMaxSharedNodeCopies = 65536;

// A model's node hierarchy as the import builds it: each node's children (a node listed under
// several parents is copied under each), the roots of each scene the import may build, and how
// many nodes and references the file spells out.
struct NodeGraph {
    std::vector<std::vector<int>> children;
    std::vector<std::vector<int>> scenes;
    std::uint64_t spelledOut = 0;
};

// What is wrong with a node graph: a node inside itself (the Collada import recursed without end),
// a scene deeper than the nesting limit, or one expanding into more copies than the file spells
// out and kMaxSharedNodeCopies. Empty when none is.
std::string nodeGraphProblem(const NodeGraph &graph)
{
    // Each node's height and the copies its subtree expands into, children first, without recursion.
    const std::size_t count = graph.children.size();
    enum : std::uint8_t { kNew, kOpen, kDone };
    std::vector<std::uint8_t> state(count, kNew);
    std::vector<std::uint64_t> height(count, 1), copies(count, 1);
    std::vector<std::pair<int, std::size_t>> stack; // node, next child
    for (std::size_t root = 0; root < count; ++root) {
        if (state[root] != kNew)
            continue;
        stack.push_back({int(root), 0});
        state[root] = kOpen;
        while (!stack.empty()) {
            auto &[node, next] = stack.back();
            const std::vector<int> &children = graph.children[std::size_t(node)];
            if (next < children.size()) {
                const int child = children[next++];
                if (state[std::size_t(child)] == kOpen)
                    return "the model's nodes contain themselves";
                if (state[std::size_t(child)] == kNew) {
                    state[std::size_t(child)] = kOpen;
                    stack.push_back({child, 0});
                }
                continue;
            }
            for (const int child : children) {
                height[std::size_t(node)] = std::max(height[std::size_t(node)], height[std::size_t(child)] + 1);
                copies[std::size_t(node)] = saturatingAdd(copies[std::size_t(node)], copies[std::size_t(child)]);
            }
            state[std::size_t(node)] = kDone;
            stack.pop_back();
        }
    }
    for (const std::vector<int> &roots : graph.scenes) {
        std::uint64_t total = 0;
        for (const int root : roots) {
            if (height[std::size_t(root)] > std::uint64_t(kMaxModelNesting))
                return "the model nests deeper than " + std::to_string(kMaxModelNesting) + " levels";
            total = saturatingAdd(total, copies[std::size_t(root)]);
        }
        if (total > std::max(graph.spelledOut, kMaxSharedNodeCopies))
            return "the model's shared nodes expand into more than " + std::to_string(kMaxSharedNodeCopies) + " copies";
    }
    return {};
}

// A glTF file's JSON: the whole of a text file that starts with '{', the first chunk of a binary
// file (both versions keep its length at byte 12 and its text from byte 20). Empty otherwise.
QByteArray gltfJson(const char *bytes, std::size_t size)
{
    if (const std::size_t first = firstSignificantByte(bytes, size); first < size && bytes[first] == '{')
        return QByteArray::fromRawData(bytes, int(std::min<std::size_t>(size, INT32_MAX)));
    if (size < 20 || std::memcmp(bytes, "glTF", 4) != 0)
        return {};
    std::uint32_t length = 0;
    std::memcpy(&length, bytes + 12, 4);
    return QByteArray::fromRawData(bytes + 20, int(std::min<std::size_t>(length, size - 20)));
}

// The values of a JSON array, or of an object's members.
std::vector<QJsonValue> jsonValues(const QJsonValue &value)
{
    std::vector<QJsonValue> values;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            values.push_back(v);
    } else {
        for (const QJsonValue &v : value.toObject())
            values.push_back(v);
    }
    return values;
}

// A glTF node graph. Both versions: nodes and children by index (2.0) or by name (1.0); a missing
// node is left to the import. The import builds one scene, from its list of root nodes (the
// parentless ones without a list).
NodeGraph gltfNodeGraph(const QJsonObject &document)
{
    const QJsonValue nodesValue = document.value("nodes");
    const std::vector<QJsonValue> nodes = jsonValues(nodesValue);
    QHash<QString, int> byName;
    for (const QString &name : nodesValue.toObject().keys())
        byName.insert(name, byName.size()); // keys() is in the order of the object's values
    const auto indexOf = [&](const QJsonValue &ref) {
        const int i = ref.isString() ? byName.value(ref.toString(), -1) : ref.isDouble() ? ref.toInt(-1) : -1;
        return i >= 0 && std::size_t(i) < nodes.size() ? i : -1;
    };
    NodeGraph graph;
    graph.children.resize(nodes.size());
    graph.spelledOut = nodes.size();
    std::vector<bool> isChild(nodes.size(), false);
    for (std::size_t n = 0; n < nodes.size(); ++n)
        for (const QJsonValue &ref : nodes[n].toObject().value("children").toArray())
            if (const int child = indexOf(ref); child >= 0) {
                graph.children[n].push_back(child);
                isChild[std::size_t(child)] = true;
            }
    for (const QJsonValue &scene : jsonValues(document.value("scenes"))) {
        graph.scenes.emplace_back();
        for (const QJsonValue &ref : scene.toObject().value("nodes").toArray())
            if (const int root = indexOf(ref); root >= 0)
                graph.scenes.back().push_back(root);
    }
    graph.scenes.emplace_back();
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (!isChild[n])
            graph.scenes.back().push_back(int(n));
    return graph;
}

// The node graph of an XML model. Collada: the nodes nested in a node, and those it names by
// <instance_node url="#id"> (the import looks them up by id, in the node library or a scene);
// each visual scene's top nodes are a scene's roots. X3D: elements named by DEF, nested or named
// by USE; no roots, since the import does not copy what USE names, but a USE of an element it is
// inside made the import recurse without end. Empty for other XML.
NodeGraph xmlNodeGraph(QIODevice *file)
{
    NodeGraph graph;
    QXmlStreamReader xml(file);
    if (!xml.readNextStartElement())
        return graph;
    const bool collada = xml.name() == QLatin1String("COLLADA");
    if (!collada && xml.name() != QLatin1String("X3D"))
        return graph;
    const QString idAttribute = collada ? "id" : "DEF";
    QHash<QString, int> byId;
    std::vector<std::pair<int, QString>> references; // node, the id it names
    std::vector<int> elements; // per open element its node, or -1
    std::vector<int> open; // the nodes the reader is inside
    int visualScenes = 0; // open visual_scene elements
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const bool isNode = collada ? xml.name() == QLatin1String("node") : attributes.hasAttribute("DEF");
            const QStringRef reference = collada && xml.name() == QLatin1String("instance_node")
                ? attributes.value("url")
                : !collada ? attributes.value("USE")
                           : QStringRef();
            if (collada && xml.name() == QLatin1String("visual_scene")) {
                ++visualScenes;
                graph.scenes.emplace_back();
            }
            if (!reference.isEmpty() && !open.empty()) {
                ++graph.spelledOut;
                if (!collada || reference.startsWith('#'))
                    references.push_back({open.back(), reference.mid(collada ? 1 : 0).toString()});
            }
            elements.push_back(isNode ? int(graph.children.size()) : -1);
            if (isNode) {
                const int node = int(graph.children.size());
                graph.children.emplace_back();
                ++graph.spelledOut;
                if (const QString id = attributes.value(idAttribute).toString(); !id.isEmpty())
                    byId.insert(id, node);
                if (!open.empty())
                    graph.children[std::size_t(open.back())].push_back(node);
                else if (visualScenes > 0)
                    graph.scenes.back().push_back(node);
                open.push_back(node);
            }
        } else if (token == QXmlStreamReader::EndElement && !elements.empty()) {
            if (elements.back() >= 0)
                open.pop_back();
            elements.pop_back();
            if (collada && xml.name() == QLatin1String("visual_scene"))
                --visualScenes;
        }
    }
    for (const auto &[node, id] : references)
        if (const int named = byId.value(id, -1); named >= 0)
            graph.children[std::size_t(node)].push_back(named);
    return graph;
}

// Whether a model file is FBX text: named .fbx, or starting as the format's files do, and no binary FBX.
bool isFbxText(const QString &name, const QByteArray &head)
{
    if (head.startsWith("Kaydara FBX Binary"))
        return false;
    return name.endsWith(".fbx", Qt::CaseInsensitive) || head.startsWith("; FBX")
        || head.contains("FBXHeaderExtension");
}

// The model hierarchy of an FBX file from its models (ID to node) and connections (child, parent):
// the root's (ID 0) children a scene's roots.
NodeGraph fbxModelGraph(const QHash<std::int64_t, int> &models,
                        const std::vector<std::pair<std::int64_t, std::int64_t>> &links)
{
    NodeGraph graph;
    graph.children.resize(std::size_t(models.size()));
    graph.scenes.emplace_back();
    graph.spelledOut = std::uint64_t(models.size()) + links.size();
    for (const auto &[child, parent] : links) {
        const int node = models.value(child, -1);
        if (node < 0)
            continue;
        if (parent == 0)
            graph.scenes.back().push_back(node);
        else if (const int owner = models.value(parent, -1); owner >= 0)
            graph.children[std::size_t(owner)].push_back(node);
    }
    return graph;
}

// A text FBX file's model hierarchy: its Model objects ("Model: ID, ...") and the "OO" connections
// between them ("C: "OO",CHILD,PARENT"), the root's (ID 0) children a scene's roots. Models alone,
// as the import follows them: other objects may form cycles in a real file (a skinned mesh's
// geometry under the bones the mesh is parented to).
NodeGraph fbxTextNodeGraph(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, int> models;
    std::vector<std::pair<std::int64_t, std::int64_t>> links; // child, parent
    for (std::size_t at = 0; at < size;) {
        const char *newline = static_cast<const char *>(std::memchr(bytes + at, '\n', size - at));
        const std::size_t end = newline ? std::size_t(newline - bytes) : size;
        if (readWord(bytes, at, end, "Model:")) {
            if (const std::optional<std::int64_t> id = readInteger(bytes, at, end))
                models.insert(*id, models.value(*id, models.size())); // an ID given twice: one model
        } else if (readWord(bytes, at, end, "C:") && readWord(bytes, at, end, "\"OO\"")
                   && readWord(bytes, at, end, ",")) {
            const std::optional<std::int64_t> child = readInteger(bytes, at, end);
            if (child && readWord(bytes, at, end, ","))
                if (const std::optional<std::int64_t> parent = readInteger(bytes, at, end))
                    links.push_back({*child, *parent});
        }
        at = end + 1;
    }
    return fbxModelGraph(models, links);
}

// A binary FBX file's model hierarchy, as fbxTextNodeGraph's: the Model records of Objects (their
// first property the ID) and the "OO" C records of Connections (a string, then two IDs).
NodeGraph fbxBinaryNodeGraph(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, int> models;
    std::vector<std::pair<std::int64_t, std::int64_t>> links; // child, parent
    // The property at `at`: a 64-bit integer ('L'), or a string ('S'); advances `at` past it.
    const auto integer = [](std::string_view properties, std::size_t &at) -> std::optional<std::int64_t> {
        if (properties.size() < at + 9 || properties[at] != 'L')
            return std::nullopt;
        std::int64_t value = 0;
        std::memcpy(&value, properties.data() + at + 1, 8);
        at += 9;
        return value;
    };
    const auto string = [](std::string_view properties, std::size_t &at) -> std::optional<std::string_view> {
        std::uint32_t length = 0;
        if (properties.size() < at + 5 || properties[at] != 'S')
            return std::nullopt;
        std::memcpy(&length, properties.data() + at + 1, 4);
        if (properties.size() - at - 5 < length)
            return std::nullopt;
        at += 5 + length;
        return properties.substr(at - length, length);
    };
    std::string_view section;
    walkFbxRecords(bytes, size, [&](const FbxRecord &record) {
        std::size_t at = 0;
        if (record.depth == 1) {
            section = record.name;
        } else if (record.depth == 2 && section == "Objects" && record.name == "Model") {
            if (const std::optional<std::int64_t> id = integer(record.properties, at))
                models.insert(*id, models.value(*id, models.size())); // an ID given twice: one model
        } else if (record.depth == 2 && section == "Connections" && record.name == "C") {
            if (string(record.properties, at) == std::string_view("OO")) {
                const std::optional<std::int64_t> child = integer(record.properties, at);
                if (const std::optional<std::int64_t> parent = integer(record.properties, at); child && parent)
                    links.push_back({*child, *parent});
            }
        }
        return true;
    });
    return fbxModelGraph(models, links);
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
        const std::size_t size = std::size_t(info.size());
        const std::size_t first = bytes ? firstSignificantByte(bytes, size) : 0;
        NodeGraph graph;
        if (const QByteArray json = bytes ? gltfJson(bytes, size) : QByteArray(); !json.isEmpty())
            graph = gltfNodeGraph(QJsonDocument::fromJson(json).object());
        else if (first < size && bytes[first] == '<' && file.seek(0))
            graph = xmlNodeGraph(&file);
        else if (bytes && isBinaryFbx(bytes, size))
            graph = fbxBinaryNodeGraph(bytes, size);
        else if (bytes && isFbxText(name, head))
            graph = fbxTextNodeGraph(bytes, size);
        if (const std::string problem = nodeGraphProblem(graph); !problem.empty())
            return problem + ": " + std::string(path);
        return {};
    }
    // The last value of an ASCII body may end the file without its separator.
    const std::uint64_t body = std::uint64_t(info.size() - headerEnd) + 1;
    if (minimum > body)
        return "the PLY header declares more elements than the file's " + std::to_string(info.size())
            + " bytes can hold: " + std::string(path);
    return {};
}
