// Times SkyLight::precompute on the current OpenGL driver, pass by pass (glFinish around each),
// against a floor measured in the same run: the same 37 draws into the same targets, each
// fragment making one environment read and writing it. Prints milliseconds and the ratio.
//
//   vantorel-skylight-bench [environment files...]
//
// Without arguments it uses the two scene environments beside the executable, or synthetic
// stand-ins (a 512-texel day sky with a sun 6000 times the sky, a night sky with a bright moon)
// when those have not been generated.

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "renderer/SkyLight.h"
#include "renderer/TestEnvironments.h"
#include "renderer/UnitCube.h"
#include "viewport/OffscreenContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The precompute's draws with one read per fragment: same targets, sizes, clears and state.
struct Floor {
    Shader cube, table;

    bool create()
    {
        return cube.create("data/shaders/cubemap.vert", "data/shaders/bench/copy_cube.frag")
            && table.create("data/shaders/postfx.vert", "data/shaders/bench/copy_table.frag");
    }

    void run(const SkyLight &sky, const Texture &environment, GLuint vao)
    {
        GLuint fbo = 0, rbo = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &rbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 512, 512);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo);
        const auto views = SkyLight::captureViews();
        glUseProgram(cube.program);
        cube.setInt("environmentMap", 0);
        cube.setMat4("projection", SkyLight::captureProjection().data());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
        glCullFace(GL_FRONT);
        glDepthFunc(GL_LEQUAL);
        const auto faces = [&](GLuint target, int level, int size) {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
            glViewport(0, 0, size, size);
            SkyLight::drawCaptureFaces(cube, views, target, level);
        };
        faces(sky.irradianceMap.id, 0, 128);
        for (int level = 0; level < 5; ++level)
            faces(sky.prefilterMap.id, level, 512 >> level);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 512, 512);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sky.brdfLut.id, 0);
        glCullFace(GL_BACK);
        glDepthFunc(GL_LESS);
        glViewport(0, 0, 512, 512);
        glUseProgram(table.program);
        table.setInt("environmentMap", 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &rbo);
    }
};

bool loadOrMake(Texture &environment, const std::string &path, bool night, std::string &label)
{
    if (QFileInfo::exists(QString::fromStdString(path))) {
        label = path;
        if (!environment.loadFromFile(path.c_str(), false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, false))
            return false;
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        return true;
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
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    std::vector<std::string> paths = {"data/textures/park_cubemap.ktx", "data/textures/sky_night_hdr.dds"};
    if (argc > 1)
        paths.assign(argv + 1, argv + argc);
    const char *threads = std::getenv("LP_NUM_THREADS");
    std::printf("llvmpipe threads: %s\n", threads ? threads : "default (one per core)");

    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    int status = 0;
    {
        Floor floor;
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
                glFinish();
                auto t = Clock::now();
                sky.beginCapture();
                sky.renderIrradiance(environment);
                irradiance.push_back(millisecondsSince(t));
                t = Clock::now();
                sky.renderPrefilter(environment);
                prefilter.push_back(millisecondsSince(t));
                t = Clock::now();
                sky.renderBrdfTable();
                table.push_back(millisecondsSince(t));
                sky.endCapture();

                glFinish();
                t = Clock::now();
                sky.precompute(environment);
                total.push_back(millisecondsSince(t));

                glFinish();
                t = Clock::now();
                floor.run(sky, environment, vao);
                copy.push_back(millisecondsSince(t));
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
