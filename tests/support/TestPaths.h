#pragma once

#include <string>

namespace vantorel::test {

// The data/ folder beside the built executables (what the programs read at run time).
std::string dataDir();
// The repository's root, for fixtures committed under tests/.
std::string sourceDir();

} // namespace vantorel::test
