#include "assets/meshcheck/NodeGraph.h"

#include "assets/meshcheck/ByteScan.h"
#include "assets/meshcheck/Nesting.h"

#include <algorithm>
#include <utility>

namespace meshcheck {

namespace {

// Copies of nodes a scene may expand into beyond what its file spells out: the import makes a copy
// of a node for every parent that lists it, so nodes listed twice per level double per level (an
// 810-byte glTF file of 20 levels took 1.4 GB, 23 levels 9.9 GB; Collada's instance_node the
// same). A tree, or instancing spelled out in full, never expands past the file's own count.
constexpr std::uint64_t kMaxSharedNodeCopies = 65536;

} // namespace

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

} // namespace meshcheck
