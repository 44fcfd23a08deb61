/*
 * Gathers each bone's parent from the nodes section of an SMD text into a map, whose depth
 * parentChainsWithin then judges. Lines before the section add nothing.
 */
#include "assets/meshcheck/Smd.h"

#include "assets/meshcheck/ByteScan.h"
#include "assets/meshcheck/Nesting.h"

#include <QHash>

#include <cstdint>

namespace meshcheck {

bool smdNestsWithin(const char *bytes, std::size_t size)
{
    QHash<std::int64_t, std::int64_t> parents;
    bool inNodes = false;
    forEachLine(bytes, size, [&](std::size_t at, std::size_t end) {
        if (!inNodes) {
            inNodes = readWord(bytes, at, end, "nodes");
        } else if (readWord(bytes, at, end, "end")) {
            return false;
        } else if (const std::optional<std::int64_t> id = readInteger(bytes, at, end);
                   id && readWord(bytes, at, end, "\"")) {
            // A name may hold spaces or digits, so the parent is read only after the closing
            // quote; without one, nothing is left to read.
            const char *quote = static_cast<const char *>(std::memchr(bytes + at, '"', end - at));
            at = quote ? std::size_t(quote - bytes) + 1 : end;
            if (const std::optional<std::int64_t> parent = readInteger(bytes, at, end))
                parents.insert(*id, *parent);
        }
        return true;
    });
    return parentChainsWithin(parents);
}

} // namespace meshcheck
