#pragma once

#include "assets/meshcheck/NodeGraph.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstddef>

namespace meshcheck {

// A glTF file's JSON: the whole of a text file that starts with '{', the first chunk of a binary
// file (both versions keep its length at byte 12 and its text from byte 20). Empty otherwise.
QByteArray gltfJson(const char *bytes, std::size_t size);

// A glTF node graph. Both versions: nodes and children by index (2.0) or by name (1.0); a missing
// node is left to the import. The import builds one scene, from its list of root nodes (the
// parentless ones without a list).
NodeGraph gltfNodeGraph(const QJsonObject &document);

} // namespace meshcheck
