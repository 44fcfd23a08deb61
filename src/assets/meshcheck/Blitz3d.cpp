#include "assets/meshcheck/Blitz3d.h"

#include "assets/meshcheck/Nesting.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace meshcheck {

bool blitz3dNestsWithin(const char *bytes, std::size_t size)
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

} // namespace meshcheck
