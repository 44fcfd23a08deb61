// Loading a 2048 x 2048 RGBA8 KTX with its full mip chain from memory, against a plain copy of
// the same bytes. Goal: load at most 1.5 times the copy.
#include "texcontainer/KtxWriter.h"
#include "texcontainer/Loader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Times copying and loading of the same KTX bytes held in memory. The bytes are built once, on
// first use, and shared by every benchmark here; each takes its reference before its timed loop,
// so building them is not measured. Two benchmarks give a plain copy's cost with and without
// allocation, one gives the load alone, and the last times copy and load in turn to report their
// ratio.
const std::vector<std::uint8_t> &ktxFile()
{
    static const std::vector<std::uint8_t> file = [] {
        // 2048 is 2 to the 11th, so 12 levels take the chain from 2048 down to 1 texel.
        texcontainer::TextureData t(texcontainer::TARGET_2D, texcontainer::FORMAT_RGBA8_UNORM_PACK8, {2048, 2048, 1},
            1, 1, 12);
        // The product alone repeats every 256 bytes; the shifted term moves the pattern on every
        // 2048. Bytes 0 and 2048 would both be 0, but the second becomes 1.
        for (std::size_t i = 0; i < t.size(); ++i)
            t.data()[i] = std::uint8_t(i * 31 + (i >> 11));
        return texcontainer::saveKtx(t);
    }();
    return file;
}

void copyIntoBuffer(benchmark::State &state)
{
    const std::vector<std::uint8_t> &file = ktxFile();
    std::vector<std::uint8_t> target(file.size());
    for (auto _ : state) {
        std::memcpy(target.data(), file.data(), file.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

void copyIntoNewVector(benchmark::State &state)
{
    const std::vector<std::uint8_t> &file = ktxFile();
    for (auto _ : state) {
        // Allocating and freeing the vector count here, as they do for the texture in loadKtx.
        std::vector<std::uint8_t> copy(file);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

void loadKtx(benchmark::State &state)
{
    const std::vector<std::uint8_t> &file = ktxFile();
    for (auto _ : state) {
        texcontainer::TextureData t = texcontainer::load(file.data(), file.size());
        benchmark::DoNotOptimize(t.data());
        // Without this check a load that fails early would pass for a very fast one.
        if (t.empty())
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

// Both in one loop, so the ratio compares runs under the same machine load.
void loadOverCopy(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<std::uint8_t> &file = ktxFile();
    std::vector<std::uint8_t> target(file.size());
    double copySeconds = 0, loadSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(target.data(), file.data(), file.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        texcontainer::TextureData t = texcontainer::load(file.data(), file.size());
        benchmark::DoNotOptimize(t.data());
        // Read while the texture is still alive, so freeing it is left out of the load time.
        const auto t2 = Clock::now();
        copySeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["copy_ms"] = benchmark::Counter(copySeconds * 1e3 / double(state.iterations()));
    state.counters["load_ms"] = benchmark::Counter(loadSeconds * 1e3 / double(state.iterations()));
    // A ratio of the sums, not a mean of ratios per iteration: 3 s of loading over 2 s of copying
    // gives 1.5.
    state.counters["load_over_copy"] = benchmark::Counter(loadSeconds / copySeconds);
}

} // namespace

BENCHMARK(copyIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(copyIntoNewVector)->Unit(benchmark::kMillisecond);
BENCHMARK(loadKtx)->Unit(benchmark::kMillisecond);
BENCHMARK(loadOverCopy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
