/*
 * Measures how deep an AC3D text's objects nest in one pass over its lines, with a stack of
 * outstanding child counts in place of recursion.
 */
#include "assets/meshcheck/Ac3d.h"

#include "assets/meshcheck/ByteScan.h"
#include "assets/meshcheck/Nesting.h"

#include <vector>

namespace meshcheck {

bool ac3dNestsWithin(const char *bytes, std::size_t size)
{
    std::vector<std::int64_t> unread; // children still to come, per open object
    bool within = true;
    forEachLine(bytes, size, [&](std::size_t at, std::size_t end) {
        if (readWord(bytes, at, end, "OBJECT")) {
            if (!unread.empty())
                --unread.back();
        } else if (readWord(bytes, at, end, "kids")) {
            if (const std::optional<std::int64_t> kids = readInteger(bytes, at, end); kids && *kids > 0) {
                unread.push_back(*kids);
                within = unread.size() <= std::size_t(kMaxModelNesting);
            } else {
                // A childless object closes the innermost lists that are used up: after "kids 2",
                // the first leaf leaves 1 and the second 0, which pops it.
                while (!unread.empty() && unread.back() <= 0)
                    unread.pop_back();
            }
        }
        return within;
    });
    return within;
}

} // namespace meshcheck
