#pragma once

#include "assets/meshcheck/NodeGraph.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace meshcheck {

// Whether the bytes start as a binary FBX file does.
bool isBinaryFbx(const char *bytes, std::size_t size);

// Whether a model file is FBX text: named .fbx, or starting as the format's files do, and no binary FBX.
bool isFbxText(const QString &name, const QByteArray &head);

// Whether a binary FBX file's records nest within the limit.
bool fbxBinaryNestsWithin(const char *bytes, std::size_t size);

// A text FBX file's model hierarchy: its Model objects ("Model: ID, ...") and the "OO" connections
// between them ("C: "OO",CHILD,PARENT"), the root's (ID 0) children a scene's roots. Models alone,
// as the import follows them: other objects may form cycles in a real file (a skinned mesh's
// geometry under the bones the mesh is parented to).
NodeGraph fbxTextNodeGraph(const char *bytes, std::size_t size);

// A binary FBX file's model hierarchy, as fbxTextNodeGraph's: the Model records of Objects (their
// first property the ID) and the "OO" C records of Connections (a string, then two IDs).
NodeGraph fbxBinaryNodeGraph(const char *bytes, std::size_t size);

} // namespace meshcheck
