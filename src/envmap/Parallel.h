#pragma once

#include <functional>

namespace envmap {

// Runs body(i) for i in [0, count) on a few threads. Every index writes only its own output, so
// the result does not depend on the thread count or the scheduling.
void parallelFor(int count, const std::function<void(int)> &body);

} // namespace envmap
