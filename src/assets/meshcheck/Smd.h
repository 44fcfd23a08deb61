#pragma once

#include <cstddef>

namespace meshcheck {

// Whether a Valve SMD file's bones nest within the limit: its "nodes" section lists each bone as
// `ID "name" PARENT`, -1 for a root. Bones in a loop of parents are never reached by the import,
// which loads such a file, so a loop counts as no depth.
bool smdNestsWithin(const char *bytes, std::size_t size);

} // namespace meshcheck
