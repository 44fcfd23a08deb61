#pragma once

#include "assets/meshcheck/NodeGraph.h"

#include <QIODevice>

namespace meshcheck {

// The node graph of an XML model. Collada: the nodes nested in a node, and those it names by
// <instance_node url="#id"> (the import looks them up by id, in the node library or a scene);
// each visual scene's top nodes are a scene's roots. X3D: elements named by DEF, nested or named
// by USE; no roots, since the import does not copy what USE names, but a USE of an element it is
// inside made the import recurse without end. Empty for other XML.
NodeGraph xmlNodeGraph(QIODevice *file);

} // namespace meshcheck
