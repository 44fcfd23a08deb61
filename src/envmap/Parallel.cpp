/*
 * Hands out indices from one shared atomic counter to the calling thread and its helpers, then
 * joins the helpers before returning.
 */
#include "envmap/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace envmap {

void parallelFor(int count, const std::function<void(int)> &body)
{
    // hardware_concurrency() may report 0; the floor leaves the caller working alone.
    const int threads = std::max(1, std::min<int>(int(std::thread::hardware_concurrency()), 8));
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
}

} // namespace envmap
