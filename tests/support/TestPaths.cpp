/*
 * Returns the data and source folders from macros set at build time.
 */
#include "support/TestPaths.h"

namespace vantorel::test {

std::string dataDir() { return VANTOREL_DATA_DIR; }
std::string sourceDir() { return VANTOREL_SOURCE_DIR; }

} // namespace vantorel::test
