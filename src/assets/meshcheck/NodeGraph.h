#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace meshcheck {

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
std::string nodeGraphProblem(const NodeGraph &graph);

} // namespace meshcheck
