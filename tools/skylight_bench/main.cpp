// Times SkyLight::precompute on the current OpenGL driver, pass by pass (glFinish around each),
// against a floor measured in the same run: the same 37 draws into the same targets, each
// fragment making one environment read and writing it. Prints milliseconds and the ratio.
//
//   vantorel-skylight-bench [environment files...]
//
// Without arguments it uses the two scene environments beside the executable, or synthetic
// stand-ins (a 512-texel day sky with a sun 6000 times the sky, a night sky with a bright moon)
// when those have not been generated.

#include "PrecomputeFloor.h"
#include "PrecomputePasses.h"
#include "Timing.h"

#include "gpu/Texture.h"
#include "renderer/Environment.h"
#include "renderer/Renderer.h"
#include "renderer/SkyLight.h"
#include "renderer/CubeMapUpload.h"
#include "renderer/TestEnvironments.h"
#include "renderer/UnitCube.h"
#include "viewport/OffscreenContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

bool loadOrMake(Texture &environment, const std::string &path, bool night, std::string &label)
{
    if (QFileInfo::exists(QString::fromStdString(path))) {
        label = path;
        return loadEnvironment(environment, path.c_str(), 0.0f);
    }
    using namespace vantorel::test::ibl;
    label = night ? "synthetic night sky (moon 1000x)" : "synthetic day sky (sun 6000x)";
    const Radiance sky = night ? sunnySky({-0.27, 0.41, -0.87}, 0.014, 1000.0) : sunnySky({0.43, 0.59, 0.69}, 0.0096, 6000.0);
    return uploadEnvironment(environment, renderCube(512, sky, 2), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    OffscreenContext context;
    std::string error;
    if (!context.create(&error)) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    Renderer::enableContextState();

    std::vector<std::string> paths = {"data/textures/park_cubemap.ktx", "data/textures/sky_night_hdr.dds"};
    if (argc > 1)
        paths.assign(argv + 1, argv + argc);
    const char *threads = std::getenv("LP_NUM_THREADS");
    std::printf("llvmpipe threads: %s\n", threads ? threads : "default (one per core)");

    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    int status = 0;
    {
        PrecomputeFloor floor;
        if (!floor.create())
            return 2;
        for (std::size_t e = 0; e < paths.size(); ++e) {
            Texture environment;
            std::string label;
            if (!loadOrMake(environment, paths[e], e == 1, label)) {
                std::fprintf(stderr, "cannot load %s\n", paths[e].c_str());
                status = 3;
                continue;
            }
            SkyLight sky;
            if (!sky.create(environment, vao)) {
                status = 4;
                continue;
            }
            // Warm-up: the driver compiles shader variants on first use.
            sky.precompute(environment);
            floor.run(sky, environment, vao);

            const int runs = 7;
            std::vector<double> irradiance, prefilter, table, total, copy;
            for (int r = 0; r < runs; ++r) {
                const PrecomputePasses passes = timePrecomputePasses(sky, environment);
                irradiance.push_back(passes.irradiance);
                prefilter.push_back(passes.prefilter);
                table.push_back(passes.brdfTable);
                total.push_back(finishedMilliseconds([&] { sky.precompute(environment); }));
                copy.push_back(finishedMilliseconds([&] { floor.run(sky, environment, vao); }));
            }
            const double precompute = median(total), base = median(copy);
            std::printf("%s\n  irradiance %.1f ms, prefilter %.1f ms, BRDF table %.1f ms\n"
                        "  precompute %.1f ms, floor %.1f ms, ratio %.2f (median of %d)\n",
                        label.c_str(), median(irradiance), median(prefilter), median(table), precompute, base,
                        precompute / base, runs);
        }
    }
    glDeleteVertexArrays(1, &vao);
    releaseCube();
    return status;
}
