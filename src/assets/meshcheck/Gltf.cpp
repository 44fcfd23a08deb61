/*
 * Turns a glTF file into a NodeGraph of plain indexes: gltfJson finds the JSON text within the
 * file's bytes, and gltfNodeGraph, given the parsed document, resolves references to positions in
 * the node list. References that resolve to nothing are dropped, so every index put in the graph
 * is valid for its children list.
 */
#include "assets/meshcheck/Gltf.h"

#include "assets/meshcheck/ByteScan.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace meshcheck {

namespace {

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

} // namespace

QByteArray gltfJson(const char *bytes, std::size_t size)
{
    // fromRawData copies nothing, so the bytes must outlive the returned array.
    if (const std::size_t first = firstSignificantByte(bytes, size); first < size && bytes[first] == '{')
        return QByteArray::fromRawData(bytes, int(std::min<std::size_t>(size, INT32_MAX)));
    if (size < 20 || std::memcmp(bytes, "glTF", 4) != 0)
        return {};
    std::uint32_t length = 0;
    std::memcpy(&length, bytes + 12, 4);
    // The stated length is cut to what the file holds: 100 in a 50-byte file gives 30.
    return QByteArray::fromRawData(bytes + 20, int(std::min<std::size_t>(length, size - 20)));
}

NodeGraph gltfNodeGraph(const QJsonObject &document)
{
    const QJsonValue nodesValue = document.value("nodes");
    const std::vector<QJsonValue> nodes = jsonValues(nodesValue);
    QHash<QString, int> byName;
    for (const QString &name : nodesValue.toObject().keys())
        byName.insert(name, byName.size()); // keys() is in the order of the object's values
    // A position in `nodes`, or -1 for an unknown name, a number out of range or one with a
    // fraction.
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
    // One more scene holds the nodes that none lists as a child, so a document without scenes
    // still has its roots measured.
    graph.scenes.emplace_back();
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (!isChild[n])
            graph.scenes.back().push_back(int(n));
    return graph;
}

} // namespace meshcheck
