/*
 * Walks the chunk tree of a 3DS file down to the parts of each keyframer node and maps node IDs to
 * parent IDs, which parentChainsWithin then judges. A chunk with a bad length ends the walk of its
 * level, and the nodes gathered so far still count.
 */
#include "assets/meshcheck/ThreeDs.h"

#include "assets/meshcheck/Nesting.h"

#include <QHash>

#include <cstdint>
#include <cstring>

namespace meshcheck {

bool threeDsNestsWithin(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, std::int64_t> parents;
    // A length under 6 is refused because the loops step from end to end: a length of 0 would keep
    // them on the same chunk.
    const auto chunk = [&](std::size_t at, std::uint16_t *id, std::size_t *end) {
        if (size - at < 6)
            return false;
        std::uint32_t length = 0;
        std::memcpy(id, bytes + at, 2);
        std::memcpy(&length, bytes + at + 2, 4);
        if (length < 6 || length > size - at)
            return false;
        *end = at + length;
        return true;
    };
    std::uint16_t id = 0;
    std::size_t mainEnd = 0;
    if (!chunk(0, &id, &mainEnd))
        return true;
    std::int64_t listed = 0;
    for (std::size_t at = 6, end = 0; at < mainEnd && chunk(at, &id, &end); at = end) {
        if (id != 0xB000)
            continue;
        for (std::size_t node = at + 6, nodeEnd = 0; node < end && chunk(node, &id, &nodeEnd); node = nodeEnd) {
            if (id < 0xB001 || id > 0xB007)
                continue;
            // The place in the list stands in until an ID chunk replaces it. The pair is inserted
            // after the parts loop, so the parts may come in either order.
            std::int64_t self = listed++, parent = -1;
            for (std::size_t part = node + 6, partEnd = 0; part < nodeEnd && chunk(part, &id, &partEnd);
                 part = partEnd) {
                if (id == 0xB030 && partEnd - part >= 8) {
                    std::uint16_t value = 0;
                    std::memcpy(&value, bytes + part + 6, 2);
                    self = value;
                } else if (id == 0xB010) {
                    const char *name = static_cast<const char *>(std::memchr(bytes + part + 6, 0, partEnd - part - 6));
                    // name points at the terminating zero. That byte and two 16-bit flags put the
                    // parent's ID 5 bytes on, and its two bytes must end by partEnd, hence 7.
                    if (name && std::size_t(name - bytes) + 7 <= partEnd) {
                        std::uint16_t value = 0;
                        std::memcpy(&value, name + 5, 2);
                        parent = value;
                    }
                }
            }
            // 0xFFFF: no parent. A root is a level too (it was left out, so a chain of 1025 nodes passed).
            parents.insert(self, parent == 0xFFFF ? -1 : parent);
        }
    }
    return parentChainsWithin(parents);
}

} // namespace meshcheck
