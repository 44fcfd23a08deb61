// Whole scene generation against writing the same bytes to disk (the part no generator can
// avoid). Goal: under 10 s on two cores (taskset -c 0,1); see docs/scene-data.md for figures.
#include "SceneGenerator.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void generateScene(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        std::string error;
        if (!scenegen::generateScene(dir.path().toStdString(), [](const std::string &) {}, error))
            state.SkipWithError(error.c_str());
    }
}

void writeSameBytes(benchmark::State &state)
{
    // The files of one generation, read once, then written like the generator writes them.
    std::vector<std::pair<std::string, std::string>> files;
    {
        QTemporaryDir source;
        std::string error;
        scenegen::generateScene(source.path().toStdString(), [](const std::string &) {}, error);
        for (const std::string &f : scenegen::generatedFiles()) {
            std::ifstream in(source.path().toStdString() + "/" + f, std::ios::binary);
            files.emplace_back(f, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        for (const auto &[name, bytes] : files) {
            const std::filesystem::path p = std::filesystem::path(dir.path().toStdString()) / name;
            std::filesystem::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
}

} // namespace

BENCHMARK(writeSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(generateScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
