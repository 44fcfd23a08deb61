/*
 * Measures nesting without recursion, so a deep file cannot overflow the stack here. Parent chains
 * are climbed with known depths remembered, and braces are counted in a single pass.
 */
#include "assets/meshcheck/Nesting.h"

#include <QSet>

#include <vector>

namespace meshcheck {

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
                // The whole path gets 0, elements that merely lead into the loop included, and
                // clearing it skips the numbering below.
                for (const std::int64_t looped : path)
                    depths.insert(looped, 0);
                path.clear();
                break;
            }
            path.push_back(element);
            onPath.insert(element);
            element = *parent;
        }
        // Numbers the path from its root end: with 3 under 2, 2 under 1 and 1 under an unlisted 0,
        // elements 1, 2 and 3 get depths 1, 2 and 3.
        for (auto walked = path.rbegin(); walked != path.rend(); ++walked) {
            depths.insert(*walked, ++depth);
            if (depth > kMaxModelNesting)
                return false;
        }
    }
    return true;
}

bool bracesNestWithin(const char *bytes, std::size_t size)
{
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '{' && ++depth > kMaxModelNesting)
            return false;
        // A stray closing brace must not take the depth below zero, or it would hide a later
        // level.
        if (bytes[i] == '}' && depth > 0)
            --depth;
    }
    return true;
}

} // namespace meshcheck
