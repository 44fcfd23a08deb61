#include "assets/meshcheck/Fbx.h"

#include "assets/meshcheck/ByteScan.h"
#include "assets/meshcheck/Nesting.h"

#include <QHash>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace meshcheck {

namespace {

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

} // namespace

bool isBinaryFbx(const char *bytes, std::size_t size)
{
    static const char fbx[] = "Kaydara FBX Binary  "; // with its terminating zero byte
    return size >= 27 && std::memcmp(bytes, fbx, sizeof fbx) == 0;
}

bool isFbxText(const QString &name, const QByteArray &head)
{
    if (head.startsWith("Kaydara FBX Binary"))
        return false;
    return name.endsWith(".fbx", Qt::CaseInsensitive) || head.startsWith("; FBX")
        || head.contains("FBXHeaderExtension");
}

bool fbxBinaryNestsWithin(const char *bytes, std::size_t size)
{
    return walkFbxRecords(bytes, size, [](const FbxRecord &record) {
        return !record.hasChildren || record.depth <= std::size_t(kMaxModelNesting);
    });
}

NodeGraph fbxTextNodeGraph(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, int> models;
    std::vector<std::pair<std::int64_t, std::int64_t>> links; // child, parent
    forEachLine(bytes, size, [&](std::size_t at, std::size_t end) {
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
        return true;
    });
    return fbxModelGraph(models, links);
}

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

} // namespace meshcheck
