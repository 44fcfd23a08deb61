// vantorel-bake ENVIRONMENT --out-dir DIR: runs the renderer's image-based-lighting precompute on a
// cube map or panorama and writes the three maps the GPU made, as KTX files.
#include "EnvironmentFile.h"
#include "HeadlessSession.h"
#include "LightingBake.h"
#include "PrecomputePasses.h"
#include "Timing.h"
#include "ToolCommandLine.h"

#include "texcontainer/Format.h"
#include "texcontainer/KtxWriter.h"
#include "texcontainer/OutputFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

void printTime(const char *step, double milliseconds)
{
    ToolCommandLine::progress(QString("%1: %2 ms").arg(step).arg(milliseconds, 0, 'f', 1));
}

// False when the closest existing ancestor of `path` is a file rather than a folder.
bool nearestExistingFolder(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isRoot())
        info.setFile(info.absolutePath());
    return info.isDir();
}

} // namespace

int main(int argc, char *argv[])
{
    ToolCommandLine cli("vantorel-bake",
                        "Bakes the image-based-lighting maps of an environment (a KTX, DDS or KMG cube map, or an .hdr or .exr panorama converted as vantorel-envmap does) with "
                        "the renderer's own GPU precompute: irradiance.ktx (cube, RGBA16F, 128x128), "
                        "prefilter.ktx (cube, RGBA16F, 512x512, six levels, level L for roughness L/4, "
                        "levels 0 to 4 written) and brdf.ktx (2D, RG16F, 512x512: scale and bias of the "
                        "split-sum specular, n.v across, roughness up). First row = OpenGL's row 0.");
    cli.parser.addPositionalArgument("ENVIRONMENT", "Cube map or panorama to bake.");
    cli.parser.addOption({"out-dir", "Folder for the three maps (made when missing; required).", "DIR"});
    if (const auto code = cli.parse(argc, argv, {1, false, "one input file is required"}))
        return *code;
    if (!cli.parser.isSet("out-dir"))
        return cli.usage("--out-dir DIR is required");
    // An empty name is no folder (and would walk up from nothing for ever below).
    if (cli.parser.value("out-dir").isEmpty())
        return cli.usage("--out-dir needs a folder name");
    const QString input = ToolCommandLine::absolutePath(cli.parser.positionalArguments().first());
    const QString outDir = ToolCommandLine::absolutePath(cli.parser.value("out-dir"));
    if (const QString problem = inputFileProblem(input); !problem.isEmpty())
        return cli.fail(problem);
    // The folder is made only when there is something to put in it, but what stands in its way
    // is found now.
    if (const QFileInfo dir(outDir); dir.exists() && !dir.isDir())
        return cli.fail("cannot create the folder " + outDir + ": a file of that name exists");
    if (!nearestExistingFolder(outDir))
        return cli.fail("cannot create the folder " + outDir);

    HeadlessSession session;
    QString error;
    if (!session.start(argc, argv, &error))
        return cli.fail(error);

    LightingBake bake;
    if (!bake.loadEnvironment(input, &error))
        return cli.fail(error);
    GLint size = 0, levels = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &size);
    for (GLint width = size; width > 0; ++levels) { // levels past the storage have width 0
        width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, levels + 1, GL_TEXTURE_WIDTH, &width);
    }
    ToolCommandLine::progress(QString("environment %1: cube %2x%2, %3 levels, %4")
                                  .arg(input).arg(size).arg(levels).arg(texcontainer::formatName(bake.environment.format)));
    // The filtering reads each tap from the mip level that matches its footprint; none are made here.
    if (const int fullChain = int(std::log2(size)) + 1; levels < fullChain)
        ToolCommandLine::progress(QString("note: the file holds %1 of %2 mipmap levels; the filtering reads the "
                                          "coarse ones, so the rough levels come out noisier").arg(levels).arg(fullChain));

    bool created = false;
    printTime("set-up (textures, programs, first precompute)", finishedMilliseconds([&] { created = bake.create(); }));
    if (!created)
        return cli.fail("the lighting set-up failed (the log above says why)");
    // The first precompute also compiles the draws' shader variants; the second shows what a
    // precompute costs, pass by pass, and gives the same maps.
    const PrecomputePasses passes = timePrecomputePasses(bake.skyLight, bake.environment);
    printTime("irradiance pass", passes.irradiance);
    printTime("prefilter pass", passes.prefilter);
    printTime("BRDF table pass", passes.brdfTable);

    const struct {
        const char *name;
        texcontainer::TextureData map;
    } outputs[] = {{"irradiance.ktx", bake.irradiance()}, {"prefilter.ktx", bake.prefilter()}, {"brdf.ktx", bake.brdf()}};
    // All three maps or none, and no folder left that this run made when they are none.
    texcontainer::OutputFiles files;
    std::string writeError;
    if (!files.createFolder(outDir.toStdString(), writeError))
        return cli.fail("cannot create the folder " + QString::fromStdString(writeError));
    for (const auto &output : outputs) {
        const std::vector<std::uint8_t> ktx = texcontainer::saveKtx(output.map);
        if (ktx.empty())
            return cli.fail(QString("cannot read the %1 map back").arg(output.name));
        if (!files.add(QDir(outDir).filePath(output.name).toStdString(), ktx.data(), ktx.size(), writeError))
            return cli.failWrite(writeError);
    }
    if (!files.commit(writeError))
        return cli.failWrite(writeError);
    for (const auto &output : outputs)
        ToolCommandLine::progress("wrote " + QDir(outDir).filePath(output.name));
    return ToolCommandLine::kDone;
}
