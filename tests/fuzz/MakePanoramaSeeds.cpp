// Writes the panorama fuzz targets' seeds into DIR/radiance and DIR/openexr: small panoramas as
// the libraries write them, flat and run-length RGBE, OpenEXR scan-line and tiled, half and float,
// and each of OpenEXR's compressions.
#include "PanoramaFiles.h"

#include <OpenEXR/ImfRgbaFile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using vantorel::test::PanoramaFile;

// Builds one panorama per width and hands it to writePanorama once for each file kind, then drives
// Imf::RgbaOutputFile itself to get one small image per compression. A write reported as failed
// only clears ok, so the later seeds are still written and the run ends with exit code 1. A wrong
// argument count ends it with 2 before any folder is made.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "radiance");
    std::filesystem::create_directories(dir / "openexr");
    bool ok = true;
    for (const int width : {4, 16, 40}) {
        envmap::Panorama p{width, width / 2};
        // The index modulo 7 gives 0 to 1.5 in steps of 0.25, values that half and float both hold
        // exactly.
        for (std::size_t i = 0; i < p.rgb.size(); ++i)
            p.rgb[i] = float(i % 7) * 0.25f;
        const std::string suffix = std::to_string(width) + "_";
        // &= evaluates its right side even when ok is already false, so an earlier failure does
        // not skip this write.
        ok &= vantorel::test::writePanorama(p, (dir / "radiance" / (suffix + "pano.hdr")).string(),
                                            PanoramaFile::Radiance);
        for (PanoramaFile kind : {PanoramaFile::ExrHalf, PanoramaFile::ExrFloat, PanoramaFile::ExrTiledHalf,
                                  PanoramaFile::ExrTiledFloat, PanoramaFile::ExrLuminance})
            ok &= vantorel::test::writePanorama(
                p, (dir / "openexr" / (suffix + vantorel::test::panoramaFileName(kind))).string(), kind);
    }
    const Imf::Compression compressions[] = {Imf::NO_COMPRESSION,   Imf::RLE_COMPRESSION,   Imf::ZIPS_COMPRESSION,
                                             Imf::PIZ_COMPRESSION,  Imf::PXR24_COMPRESSION, Imf::B44_COMPRESSION,
                                             Imf::B44A_COMPRESSION, Imf::DWAA_COMPRESSION,  Imf::DWAB_COMPRESSION};
    std::vector<Imf::Rgba> pixels(16 * 8);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Imf::Rgba(float(i % 5), float(i % 3), 0.5f, 1.0f);
    for (const Imf::Compression c : compressions) {
        // OpenEXR reports errors by throwing; catching inside the loop lets the remaining
        // compressions be tried.
        try {
            const std::string path = (dir / "openexr" / ("compression_" + std::to_string(int(c)) + ".exr")).string();
            Imf::RgbaOutputFile file(path.c_str(), 16, 8, Imf::WRITE_RGB, 1, Imath::V2f(0, 0), 1, Imf::INCREASING_Y, c);
            // Strides count pixels here: 1 between columns and 16 between rows, which matches the
            // 16 * 8 buffer.
            file.setFrameBuffer(pixels.data(), 1, 16);
            file.writePixels(8);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
