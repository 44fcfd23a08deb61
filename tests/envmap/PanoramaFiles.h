#pragma once

// Panorama files written with the libraries the readers use (stb_image_write, OpenEXR), so the
// tests feed the converter what other tools write.

#include "envmap/Panorama.h"

#include <string>

namespace vantorel::test {

enum class PanoramaFile {
    Radiance, // run-length encoded RGBE (stb writes flat scan lines below 8 pixels wide)
    ExrHalf, // scan-line, half-float channels
    ExrFloat, // scan-line, float channels
    ExrTiledHalf, // 16 x 16 tiles, half
    ExrTiledFloat, // 16 x 16 tiles, float
    ExrLuminance, // scan-line, one half-float channel Y holding the panorama's green
    ExrLuminanceChroma, // Y, RY and BY (chroma subsampled 2 x 2), through the library's RGBA interface
};

const char *panoramaFileName(PanoramaFile kind); // e.g. "pano.hdr", "pano_tiled_float.exr"

// Writes `panorama` to `path`; false when the library refused.
bool writePanorama(const envmap::Panorama &panorama, const std::string &path, PanoramaFile kind);

} // namespace vantorel::test
