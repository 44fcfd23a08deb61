// vantorel-bench: frame and lighting-precompute times on this machine's OpenGL, each against a
// floor measured in the same run and alternated with it, so the ratios hold whatever the driver's
// speed. Ends with machine-readable "name: value" lines.
#include <glad/gl.h>

#include "AntiAliasingOption.h"
#include "EnvironmentFile.h"
#include "HeadlessSession.h"
#include "LevelOfDetailOption.h"
#include "ModelOption.h"
#include "PassThroughPrograms.h"
#include "PrecomputeFloor.h"
#include "PrecomputePasses.h"
#include "SamplesOption.h"
#include "Timing.h"
#include "ToolCommandLine.h"

#include "assets/Material.h"
#include "renderer/FramePasses.h"
#include "renderer/SceneCapture.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Milliseconds since this process started, from the kernel's record of its start.
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    std::string line;
    std::getline(stat, line);
    // Field 22 (start time in clock ticks since boot) follows the parenthesised command name.
    const std::size_t afterName = line.rfind(')');
    std::size_t pos = afterName + 2;
    for (int i = 3; i < 22 && pos != std::string::npos; ++i)
        pos = line.find(' ', pos) + 1;
    const double startTicks = std::stod(line.substr(pos));
    double uptime = 0.0;
    std::ifstream("/proc/uptime") >> uptime;
    return (uptime - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double residentMegabytes()
{
    // Second field of statm: resident pages.
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Heap bytes in use, mapped blocks included: llvmpipe keeps buffers and textures there, so the
// difference around an upload is what it holds, without the pages malloc keeps for later.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

constexpr int kFramesBeforeResidentMemory = 100;

// Uploads `import` into `model` and returns the heap it holds afterwards in megabytes (the
// import's arrays, which the upload releases, not counted); -1 when the upload failed.
double upload(Model &model, ModelImport &import)
{
    double released = 0.0;
    for (const ModelPrimitive &p : import.primitives)
        released += double(p.vertices.capacity() * sizeof(MeshVertex) + p.indices.capacity() * sizeof(std::uint32_t));
    for (const QImage &image : import.images)
        released += double(image.sizeInBytes());
    const double before = heapMegabytes();
    if (!model.create(import, Material::kMapAnisotropy))
        return -1.0;
    return heapMegabytes() - before + released / (1024.0 * 1024.0);
}

struct Figure {
    std::string name;
    double value;
};

// Times of a measured piece of work and of its floor.
struct Samples {
    std::vector<double> real;
    std::vector<double> floor;
};

// One piece of work timed in turn with others, and its times; `prepare`, when set, runs untimed
// before each run.
struct Series {
    std::vector<double> *times;
    std::function<void()> work;
    std::function<void()> prepare = nullptr;
};

// Milliseconds of each row of kFramePasses in one frame drawn as Renderer::render draws it, each
// row between two glFinish calls.
using PassTimes = std::array<double, kFramePasses.size()>;

PassTimes timeFramePasses(Renderer &renderer, Camera &camera)
{
    PassTimes times{};
    renderer.beginFrame(camera);
    for (std::size_t i = 0; i < kFramePasses.size(); ++i)
        times[i] = finishedMilliseconds([&] { kFramePasses[i].draw(renderer); });
    renderer.endFrame();
    return times;
}

// Adds `runs` times to every series, taking the series in turn run by run; a first round before
// them only warms up (shader variants, caches, uniform look-ups).
void alternate(int runs, const std::vector<Series> &series)
{
    for (int i = 0; i <= runs; ++i)
        for (const Series &s : series) {
            if (s.prepare)
                s.prepare();
            const double t = finishedMilliseconds(s.work);
            if (i > 0)
                s.times->push_back(t);
        }
}

} // namespace

int main(int argc, char *argv[])
{
    ToolCommandLine cli("vantorel-bench", "Times Vantorel's frame and lighting precompute against floors measured "
                                          "in the same run (the same draws into the same targets with programs "
                                          "that only copy), alternating the two. Ends with lines NAME: VALUE "
                                          "(medians). llvmpipe's thread count follows LP_NUM_THREADS.");
    cli.parser.addOptions({
        {"frames", "Frames per size and per variant (default 100).", "N", "100"},
        {"precomputes", "Precompute runs per environment and per variant (default 10).", "N", "10"},
        {"passes",
         "Also time the frame pass by pass (geometry, light, combine, depth_copy, skybox, tonemap, fxaa) "
         "and the precompute pass by pass (irradiance, prefilter, BRDF table) and step by step inside "
         "them, in the same alternation."},
        antiAliasingOption(),
        levelOfDetailOption(),
        modelOption(),
        samplesOption(1,
                      "Also times, with N above 2, a resting view's third sample of a mean of N and then a first sample "
                      "(the frame after any change), in the same alternation."),
        {"environment",
         "Replaces environment 0; given twice, the second replaces 1. A KTX, DDS or KMG cube map or an "
         "equirectangular .hdr or .exr panorama.",
         "FILE"},
    });
    cli.allowRepeated("environment", 2);
    if (const auto code = cli.parse(argc, argv))
        return *code;
    const std::optional<int> frames = cli.intValue("frames", 1);
    if (!frames)
        return ToolCommandLine::kUsage;
    const std::optional<int> precomputes = cli.intValue("precomputes", 1);
    if (!precomputes)
        return ToolCommandLine::kUsage;

    const std::optional<Renderer::AntiAliasing> antiAliasing = antiAliasingValue(cli);
    if (!antiAliasing)
        return ToolCommandLine::kUsage;
    const std::optional<bool> levelOfDetail = levelOfDetailValue(cli);
    if (!levelOfDetail)
        return ToolCommandLine::kUsage;
    const std::optional<unsigned> samples = samplesValue(cli);
    if (!samples)
        return ToolCommandLine::kUsage;
    QStringList environmentFiles = cli.parser.values("environment");
    // Resolved here: the session below moves into the executable's folder.
    for (QString &file : environmentFiles) {
        file = ToolCommandLine::absolutePath(file);
        if (const QString problem = inputFileProblem(file); !problem.isEmpty())
            return cli.fail(problem);
    }

    std::unique_ptr<ModelImport> model;
    if (const auto code = readModelOption(cli, model))
        return *code;
    // What the model's primitives cost beyond their triangles: the same triangles as one mesh.
    std::unique_ptr<ModelImport> oneMeshImport = model ? std::make_unique<ModelImport>(model->merged()) : nullptr;

    HeadlessSession session;
    QString error;
    if (!session.start(argc, argv, &error))
        return cli.fail(error);
    const char *threads = std::getenv("LP_NUM_THREADS");
    std::printf("renderer: %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    std::printf("threads: %s\n", threads ? threads : std::to_string(sysconf(_SC_NPROCESSORS_ONLN)).c_str());

    std::vector<Figure> figures;
    SceneCapture capture;
    for (int i = 0; i < environmentFiles.size(); ++i)
        capture.renderer.environmentFiles[std::size_t(i)] = environmentFiles[i].toStdString();
    const std::size_t modelPrimitives = model ? model->primitives.size() : 0;
    const std::size_t modelTriangles = model ? model->triangleCount() : 0;
    capture.renderer.modelImport = std::move(model);
    if (!capture.setup(1280, 720))
        return cli.fail(environmentLoadProblem(capture.renderer).isEmpty() ? QString("the scene set-up failed (the log above says why)")
                                                                           : environmentLoadProblem(capture.renderer));
    capture.renderer.antiAliasing = *antiAliasing;
    capture.renderer.levelOfDetail = *levelOfDetail;
    capture.drawFrame();
    glFinish(); // the first frame counts once it is drawn, not once it is queued
    figures.push_back({"first_frame_ms", msSinceProcessStart()});

    // What the running application holds once loading is over and frames are being drawn, before
    // the floor's programs add their own.
    for (int i = 1; i < kFramesBeforeResidentMemory; ++i)
        capture.drawFrame();
    glFinish(); // the frames' memory is held once they are drawn
    figures.push_back({"rss_after_frames_mb", residentMegabytes()});

    std::unique_ptr<Model> oneMesh;
    if (oneMeshImport) {
        // The load from the file to the GPU once more, timed; and what each upload holds on the heap
        // (the upload releases the import's arrays, whose bytes are added back), the model's against
        // the same triangles as one mesh.
        Model again;
        std::unique_ptr<ModelImport> reread;
        double heapModel = 0.0;
        const double readMs = finishedMilliseconds([&] {
            std::string problem;
            reread = ModelImport::fromFile(capture.renderer.userModel->path, problem);
        });
        if (!reread)
            return cli.fail("the model could not be read again");
        const double uploadMs = finishedMilliseconds([&] { heapModel = upload(again, *reread); });
        const double loadMs = readMs + uploadMs;
        oneMesh = std::make_unique<Model>();
        const double heapOne = upload(*oneMesh, *oneMeshImport);
        if (heapOne < 0.0)
            return cli.fail("the model as one mesh failed to upload (the log above says why)");
        oneMeshImport.reset();
        oneMesh->model = capture.renderer.userModel->model;
        ToolCommandLine::progress(QString("model: %1 primitives, %2 draws, %3 triangles, loaded in %4 ms")
                                      .arg(modelPrimitives).arg(capture.renderer.userModel->drawCount())
                                      .arg(modelTriangles).arg(loadMs, 0, 'f', 0));
        figures.push_back({"model_primitives", double(modelPrimitives)});
        figures.push_back({"model_triangles", double(modelTriangles)});
        figures.push_back({"model_read_ms", readMs});
        figures.push_back({"model_upload_ms", uploadMs});
        figures.push_back({"model_load_ms", loadMs});
        figures.push_back({"model_heap_mb", heapModel});
        figures.push_back({"model_one_mesh_heap_mb", heapOne});
        if (modelPrimitives > 1)
            figures.push_back({"model_heap_per_primitive_kb", (heapModel - heapOne) * 1024.0 / double(modelPrimitives - 1)});
    }

    PassThroughPrograms floor;
    if (!floor.create())
        return cli.fail("the floor's programs failed to build (the log above says why)");

    const bool byPass = cli.parser.isSet("passes");
    for (const auto &[w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        capture.resize(w, h);
        Samples frame;
        std::vector<Series> series{{&frame.real, [&] { capture.drawFrame(); }},
                                   {&frame.floor, [&] {
                                        floor.swapIn(capture.renderer);
                                        capture.drawFrame();
                                        floor.restore();
                                    }}};
        // What the anti-aliasing costs: the same frame without it, in the same alternation.
        std::vector<double> withoutAa;
        if (*antiAliasing != Renderer::AntiAliasing::None)
            series.push_back({&withoutAa, [&] {
                                  capture.renderer.antiAliasing = Renderer::AntiAliasing::None;
                                  capture.drawFrame();
                                  capture.renderer.antiAliasing = *antiAliasing;
                              }});
        // What the levels of detail save: the same frame with every mesh whole.
        std::vector<double> withoutLod;
        if (*levelOfDetail)
            series.push_back({&withoutLod, [&] {
                                  capture.renderer.levelOfDetail = false;
                                  capture.drawFrame();
                                  capture.renderer.levelOfDetail = true;
                              }});
        // The model against the same triangles as one mesh, in the same alternation.
        std::vector<double> withOneMesh;
        if (oneMesh)
            series.push_back({&withOneMesh, [&] {
                                  std::swap(capture.renderer.userModel, oneMesh);
                                  capture.drawFrame();
                                  std::swap(capture.renderer.userModel, oneMesh);
                              }});
        // What accumulation costs: a later sample (the third: the second also sets the samples'
        // footprint, once per rest), blended into the mean and shown without the anti-aliasing, and
        // then a first sample, which writes the mean beside the picture and sets the footprint
        // back, as the frame after a rest does. Every other series draws single frames.
        Renderer &renderer = capture.renderer;
        std::vector<double> firstSample, laterSample;
        const auto startMean = [&] {
            renderer.samples = *samples;
            renderer.sampleCounter.restart();
        };
        if (*samples > 2) {
            series.push_back({&laterSample,
                              [&] { capture.drawFrame(); },
                              [&] {
                                  startMean();
                                  capture.drawFrame();
                                  capture.drawFrame();
                              }});
            series.push_back({&firstSample, [&] {
                                  startMean();
                                  capture.drawFrame();
                                  renderer.samples = 1;
                              }});
        }
        // The steps are timed inside one more frame; its own total is not counted.
        std::vector<PassTimes> steps;
        std::vector<double> byStepTotal;
        if (byPass)
            series.push_back(
                {&byStepTotal, [&] { steps.push_back(timeFramePasses(capture.renderer, capture.camera)); }});
        alternate(*frames, series);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const double real = median(frame.real), base = median(frame.floor);
        ToolCommandLine::progress(QString("frame %1: %2 ms, floor %3 ms").arg(size.c_str()).arg(real, 0, 'f', 2).arg(base, 0, 'f', 2));
        figures.push_back({"frame_" + size + "_ms", real});
        figures.push_back({"frame_" + size + "_floor_ms", base});
        figures.push_back({"frame_" + size + "_ratio", real / base});
        if (!withoutAa.empty()) {
            const double plain = median(withoutAa);
            ToolCommandLine::progress(QString("frame %1 without anti-aliasing: %2 ms").arg(size.c_str()).arg(plain, 0, 'f', 2));
            figures.push_back({"frame_" + size + "_no_aa_ms", plain});
            figures.push_back({"frame_" + size + "_aa_ratio", real / plain});
        }
        if (!withOneMesh.empty()) {
            const double one = median(withOneMesh);
            ToolCommandLine::progress(QString("frame %1 with the model as one mesh: %2 ms").arg(size.c_str()).arg(one, 0, 'f', 2));
            figures.push_back({"frame_" + size + "_model_one_mesh_ms", one});
            figures.push_back({"frame_" + size + "_model_ratio", real / one});
        }
        capture.drawFrame();
        figures.push_back({"frame_" + size + "_triangles", double(capture.renderer.geometryTriangles)});
        if (!withoutLod.empty()) {
            const double whole = median(withoutLod);
            ToolCommandLine::progress(QString("frame %1 without levels of detail: %2 ms").arg(size.c_str()).arg(whole, 0, 'f', 2));
            figures.push_back({"frame_" + size + "_no_lod_ms", whole});
            figures.push_back({"frame_" + size + "_lod_ratio", real / whole});
        }
        if (!firstSample.empty()) {
            const double first = median(firstSample), later = median(laterSample);
            const double plain = withoutAa.empty() ? real : median(withoutAa);
            ToolCommandLine::progress(QString("frame %1, first sample of %2: %3 ms, a later one: %4 ms")
                                          .arg(size.c_str())
                                          .arg(*samples)
                                          .arg(first, 0, 'f', 2)
                                          .arg(later, 0, 'f', 2));
            figures.push_back({"frame_" + size + "_first_sample_ms", first});
            figures.push_back({"frame_" + size + "_first_sample_ratio", first / real});
            figures.push_back({"frame_" + size + "_later_sample_ms", later});
            figures.push_back({"frame_" + size + "_later_sample_ratio", later / plain});
        }
        for (std::size_t p = 0; p < kFramePasses.size() && byPass; ++p) {
            std::vector<double> times;
            for (std::size_t i = 1; i < steps.size(); ++i) // the first round's steps only warmed up
                times.push_back(steps[i][p]);
            figures.push_back({"frame_" + size + "_" + kFramePasses[p].name + "_ms", median(times)});
        }
    }

    // Both environments, every run of either counted: the figure is what a switch costs.
    PrecomputeFloor precomputeFloor;
    if (!precomputeFloor.create())
        return cli.fail("the precompute floor's programs failed to build (the log above says why)");
    SkyLight &skyLight = capture.renderer.skyLight;
    Samples precompute;
    std::vector<PrecomputePasses> passRuns;
    for (std::size_t e = 0; e < capture.renderer.environmentMaps.size(); ++e) {
        const Texture &environment = capture.renderer.environmentMaps[e];
        Samples one;
        std::vector<Series> series{{&one.real, [&] { skyLight.precompute(environment); }},
                                   {&one.floor, [&] { precomputeFloor.run(skyLight, environment, capture.renderer.fullscreenVao); }}};
        // The passes are timed inside one more run; its own total is not counted.
        std::vector<double> byPassTotal;
        if (byPass)
            series.push_back({&byPassTotal, [&] { passRuns.push_back(timePrecomputePasses(skyLight, environment)); }});
        const std::size_t warmUp = passRuns.size();
        alternate(*precomputes, series);
        if (byPass) // the first round's passes only warmed up
            passRuns.erase(passRuns.begin() + std::ptrdiff_t(warmUp));
        ToolCommandLine::progress(QString("precompute environment %1: %2 ms, floor %3 ms")
                                      .arg(e).arg(median(one.real), 0, 'f', 1).arg(median(one.floor), 0, 'f', 1));
        precompute.real.insert(precompute.real.end(), one.real.begin(), one.real.end());
        precompute.floor.insert(precompute.floor.end(), one.floor.begin(), one.floor.end());
    }
    const double real = median(precompute.real), base = median(precompute.floor);
    figures.push_back({"precompute_ms", real});
    figures.push_back({"precompute_floor_ms", base});
    figures.push_back({"precompute_ratio", real / base});
    if (byPass) {
        const auto medianOf = [&](const auto &time) {
            std::vector<double> times;
            for (const PrecomputePasses &run : passRuns)
                times.push_back(time(run));
            return median(times);
        };
        const std::pair<const char *, double PrecomputePasses::*> passes[] = {
            {"irradiance", &PrecomputePasses::irradiance},
            {"prefilter", &PrecomputePasses::prefilter},
            {"brdf_table", &PrecomputePasses::brdfTable}};
        for (const auto &[name, member] : passes) {
            const double ms = medianOf([member = member](const PrecomputePasses &run) { return run.*member; });
            figures.push_back({std::string("precompute_") + name + "_ms", ms});
            figures.push_back({std::string("precompute_") + name + "_ratio", ms / base});
        }
        // Every run has the same steps in the same order.
        for (std::size_t k = 0; !passRuns.empty() && k < passRuns.front().steps.size(); ++k)
            figures.push_back({"precompute_step_" + passRuns.front().steps[k].first + "_ms",
                               medianOf([k](const PrecomputePasses &run) { return run.steps[k].second; })});
    }

    figures.push_back({"peak_rss_mb", peakResidentMegabytes()});
    for (const Figure &f : figures)
        std::printf("%s: %.3f\n", f.name.c_str(), f.value);
    return ToolCommandLine::kDone;
}
