#pragma once

#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Wall time of one GPU-finished piece of work, in milliseconds.
template <typename Work>
double finishedMilliseconds(Work &&work)
{
    glFinish(); // earlier work is not counted
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish(); // the GPU has done the work, not only received it
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
