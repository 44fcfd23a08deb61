/*
 * Writes a floating-point RGB panorama to disk as a Radiance file or as one of six OpenEXR
 * variants. writePanorama picks the writer for the requested kind, and panoramaFileName gives the
 * matching file name. Every writer reads the same interleaved pixels, three floats each with rows
 * packed one after another, and reports failure as false instead of throwing. The body of
 * stb_image_write is compiled here with static linkage, so its functions stay private to this
 * source file.
 */
#include "PanoramaFiles.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <Imath/half.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <utility>
#include <vector>

namespace vantorel::test {

namespace {

// Writes R, G and B, or a single Y channel holding the green values unchanged when luminance is
// set. p.rgb must hold 3 x width x height floats, as the strides below rely on it.
bool writeExr(const envmap::Panorama &p, const std::string &path, bool half, bool tiled, bool luminance = false)
{
    try {
        Imf::Header header(p.width, p.height);
        const Imf::PixelType type = half ? Imf::HALF : Imf::FLOAT;
        // Each channel's name and which of the pixel's colours it holds.
        const std::vector<std::pair<const char *, int>> channels = luminance
            ? std::vector<std::pair<const char *, int>>{{"Y", 1}}
            : std::vector<std::pair<const char *, int>>{{"R", 0}, {"G", 1}, {"B", 2}};
        for (const auto &channel : channels)
            header.channels().insert(channel.first, Imf::Channel(type));
        // Stays empty for float output, which is written straight from the panorama. Conversion to
        // half rounds, and values from 65520 up become infinity.
        std::vector<::half> halves(half ? p.rgb.size() : 0);
        for (std::size_t i = 0; i < halves.size(); ++i)
            halves[i] = ::half(p.rgb[i]);
        const std::size_t size = half ? sizeof(::half) : sizeof(float);
        // Slice takes a non-const pointer even for writing. The file only reads through it, so the
        // panorama is not changed.
        char *base = half ? reinterpret_cast<char *>(halves.data())
                          : reinterpret_cast<char *>(const_cast<float *>(p.rgb.data()));
        Imf::FrameBuffer frame;
        // The strides are in bytes and step over whole RGB pixels, even when only one channel is
        // written. In half format a pixel takes 3 x 2 = 6 bytes, so blue starts at byte 4 and a
        // row of 64 pixels is 384 bytes long.
        for (const auto &[name, colour] : channels)
            frame.insert(name, Imf::Slice(type, base + colour * size, 3 * size, 3 * size * std::size_t(p.width)));
        if (tiled) {
            // Has to be set before the file is opened, because the constructor writes the header.
            // A width of 40 gives three tiles across, the last only 8 pixels wide. The tile ranges
            // below are inclusive, hence the - 1.
            header.setTileDescription(Imf::TileDescription(16, 16, Imf::ONE_LEVEL));
            Imf::TiledOutputFile file(path.c_str(), header);
            file.setFrameBuffer(frame);
            file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
        } else {
            Imf::OutputFile file(path.c_str(), header);
            file.setFrameBuffer(frame);
            file.writePixels(p.height);
        }
        // Both file objects have been destroyed by now, so the file is closed before the caller is
        // told it can be read.
        return true;
    } catch (const std::exception &) {
        // OpenEXR reports errors, such as a path it cannot open, by throwing.
        return false;
    }
}

// Uses the RGBA interface, which converts to luminance and chroma itself. Chroma is stored at half
// resolution in both directions, so sharp colour edges do not come back exactly.
bool writeLuminanceChroma(const envmap::Panorama &p, const std::string &path)
{
    try {
        std::vector<Imf::Rgba> pixels(std::size_t(p.width) * std::size_t(p.height));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = Imf::Rgba(p.rgb[3 * i], p.rgb[3 * i + 1], p.rgb[3 * i + 2], 1.0f);
        Imf::RgbaOutputFile file(path.c_str(), p.width, p.height, Imf::WRITE_YC);
        // These strides count pixels, not bytes as in Slice: 1 to the next pixel, width to the
        // next row.
        file.setFrameBuffer(pixels.data(), 1, std::size_t(p.width));
        file.writePixels(p.height);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// Each kind has its own name, so all of them can be written to one directory.
const char *panoramaFileName(PanoramaFile kind)
{
    switch (kind) {
    case PanoramaFile::Radiance: return "pano.hdr";
    case PanoramaFile::ExrHalf: return "pano_half.exr";
    case PanoramaFile::ExrFloat: return "pano_float.exr";
    case PanoramaFile::ExrTiledHalf: return "pano_tiled_half.exr";
    case PanoramaFile::ExrTiledFloat: return "pano_tiled_float.exr";
    case PanoramaFile::ExrLuminance:
        return "pano_luminance.exr";
    case PanoramaFile::ExrLuminanceChroma: return "pano_yc.exr";
    }
    // Reached only for a value that is not one of the enumerators.
    return "pano";
}

bool writePanorama(const envmap::Panorama &p, const std::string &path, PanoramaFile kind)
{
    switch (kind) {
    // stbi_write_hdr returns 0 on failure. The 3 is the number of floats per pixel.
    case PanoramaFile::Radiance: return stbi_write_hdr(path.c_str(), p.width, p.height, 3, p.rgb.data()) != 0;
    // The flags are half and tiled, in that order; luminance defaults to false.
    case PanoramaFile::ExrHalf: return writeExr(p, path, true, false);
    case PanoramaFile::ExrFloat: return writeExr(p, path, false, false);
    case PanoramaFile::ExrTiledHalf: return writeExr(p, path, true, true);
    case PanoramaFile::ExrTiledFloat: return writeExr(p, path, false, true);
    case PanoramaFile::ExrLuminance:
        return writeExr(p, path, true, false, true);
    case PanoramaFile::ExrLuminanceChroma: return writeLuminanceChroma(p, path);
    }
    return false;
}

} // namespace vantorel::test
