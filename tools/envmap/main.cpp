// vantorel-envmap IN --out OUT: an equirectangular panorama (Radiance .hdr, OpenEXR .exr) or a
// cube-map file into a KTX or DDS cube map with a full mip chain, as the renderer reads it.
#include "ToolCommandLine.h"

#include "envmap/EnvironmentImport.h"
#include "texcontainer/DdsWriter.h"
#include "texcontainer/Format.h"
#include "texcontainer/KtxWriter.h"
#include "texcontainer/Loader.h"
#include "texcontainer/OutputFiles.h"

#include <QFileInfo>

#include <array>
#include <cstdint>

namespace {

struct FormatOption {
    const char *name;
    texcontainer::Format format;
};

// Matched against --format by exact, case-sensitive name. A new row also needs adding to the
// option's help and to the error text in main(), which spell the names out.
constexpr std::array<FormatOption, 3> kFormats = {{
    {"rgba16f", texcontainer::FORMAT_RGBA16_SFLOAT_PACK16},
    {"rg11b10f", texcontainer::FORMAT_RG11B10_UFLOAT_PACK32},
    {"rgb9e5", texcontainer::FORMAT_RGB9E5_UFLOAT_PACK32},
}};

// Room for a container's header, key/value data and level sizes beside the texels.
constexpr std::uint64_t kHeaderRoom = 4096;

} // namespace

// Checks run from cheap to costly: options, predicted size, output path, then the import, the
// encoding in memory and the write. A failure before the write leaves an existing output file as
// it was.
int main(int argc, char *argv[])
{
    ToolCommandLine cli("vantorel-envmap",
                        "Converts an equirectangular panorama (Radiance .hdr, flat or run-length; OpenEXR .exr, "
                        "scan-line or tiled, half or float) into a cube map with a full mip chain, faces in "
                        "OpenGL order (+X, -X, +Y, -Y, +Z, -Z; orientation in docs/scene-data.md). Each cube "
                        "texel is the panorama's mean over its footprint; the total radiance is kept. A KTX, DDS "
                        "or KMG cube map of float texels is stored in --format too (as it is when it is in that format and "
                        "has every level), its mip chain rebuilt when levels are missing.");
    cli.parser.addPositionalArgument("IN", "Panorama (.hdr, .exr) or cube map (.ktx, .dds, .kmg).");
    cli.parser.addOptions({
        {"out", "Cube map to write, .ktx or .dds (required).", "OUT"},
        {"size", "Face size in texels for a panorama (default 512).", "N", "512"},
        {"format", "Texel format: rgba16f (default), rg11b10f or rgb9e5.", "rgba16f|rg11b10f|rgb9e5", "rgba16f"},
    });
    if (const auto code = cli.parse(argc, argv, {1, false, "one input file is required"}))
        return *code;

    const QString out = cli.parser.value("out");
    if (out.isEmpty())
        return cli.usage("--out OUT is required");
    // Lower-cased, so OUT.KTX is accepted. The suffix alone picks the container later, where
    // whatever is not ktx is written as dds; this check is what makes that two-way choice valid.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != "ktx" && suffix != "dds")
        return cli.usage("--out must end in .ktx or .dds, not " + out);
    const std::optional<int> size = cli.intValue("size", 1);
    if (!size)
        return ToolCommandLine::kUsage;
    // The bound applies to cube-map inputs too, although --size only shapes a panorama.
    if (*size > 16384)
        return cli.usage("--size must be at most 16384, not " + cli.parser.value("size"));
    envmap::ImportOptions options;
    options.size = *size;
    options.convertCubeMaps = true;
    const QString formatText = cli.parser.value("format");
    bool known = false;
    for (const FormatOption &f : kFormats)
        if (formatText == f.name) {
            options.format = f.format;
            known = true;
        }
    if (!known)
        return cli.usage("--format must be rgba16f, rg11b10f or rgb9e5, not " + formatText);

    const QString input = ToolCommandLine::absolutePath(cli.parser.positionalArguments().first());
    // A cube map the loader would refuse as too large is not made: rgb9e5 at 8192 came 113 bytes
    // over after a minute and 8 GB, a 16384 one needs some 60 GB.
    if (envmap::isPanoramaFile(input.toStdString())) {
        // Counts bytes, despite the name, in 64 bits: level 0 of a 16384 cube in rgba16f alone
        // takes 6 x 16384 x 16384 x 8 = 12,884,901,888.
        std::uint64_t texels = 0;
        // Halves down to 1 and stops when 1 / 2 gives 0. A size of 512 visits ten levels, 512 to
        // 1, which in rgba16f add up to 16,777,200 bytes for the six faces.
        for (std::uint32_t s = std::uint32_t(*size); s >= 1; s /= 2)
            texels += 6 * texcontainer::TextureData::imageSize(options.format, {s, s, 1});
        // The header room decides close cases: rgb9e5 at 8192 has 2,147,483,640 bytes of texels, 8
        // short of 2 GiB, and is refused only because of the 4096 added here.
        if (texels + kHeaderRoom > texcontainer::kMaxFileSize)
            return cli.usage(QString("--size %1 in %2 makes a cube map of %3 bytes; files from 2 GiB up are not read")
                                 .arg(*size)
                                 .arg(formatText)
                                 .arg(texels));
    }
    const QString output = ToolCommandLine::absolutePath(out);
    // Asked before the import, so that an unusable output path does not cost a long conversion
    // first.
    if (const std::string problem = texcontainer::OutputFiles::targetProblem(output.toStdString()); !problem.empty())
        return cli.fail("cannot write " + QString::fromStdString(problem));

    // On failure the result holds an error text instead of a cube, so it must be tested before it
    // is dereferenced below.
    const Result<texcontainer::TextureData> imported = envmap::importEnvironment(input.toStdString(), options);
    if (!imported)
        return cli.fail(QString::fromStdString(imported.error()));
    const texcontainer::TextureData &cube = *imported;
    const std::vector<std::uint8_t> bytes = suffix == "ktx" ? texcontainer::saveKtx(cube) : texcontainer::saveDds(cube);
    // An empty buffer is the writers' sign that the container cannot hold this cube; stopping here
    // keeps an empty file from replacing the output.
    if (bytes.empty())
        return cli.fail("cannot encode " + output + " (" + texcontainer::formatName(cube.format()) + " in this container)");
    std::string error;
    if (!texcontainer::writeFileAtomically(output.toStdString(), bytes.data(), bytes.size(), error))
        return cli.failWrite(error);
    // Reports the cube's own size, levels and format rather than the options, since a cube-map
    // input need not follow --size.
    ToolCommandLine::progress(QString("wrote %1: cube %2x%2, %3 levels, %4")
                                  .arg(output).arg(cube.extent(0).x).arg(cube.levels()).arg(texcontainer::formatName(cube.format())));
    return ToolCommandLine::kDone;
}
