#pragma once

// An equirectangular panorama of linear RGB radiance, read from a Radiance RGBE (.hdr) or OpenEXR
// file, and its resampling into a cube map. Orientation (docs/scene-data.md): row 0 looks up
// (+Y), the last row down; the centre column looks along -Z and columns run towards +X (a quarter
// of the width right of the centre), the left and right edges meet at +Z.

#include "envmap/HdrCubeMap.h"
#include "texcontainer/Result.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace envmap {

// The panorama's reconstruction kernel across rows: between the centres of two rows a linear
// blend, its slope scaled per interval so that the kernel of every row (a partition of unity, so
// a constant panorama stays constant) integrates to exactly that row's solid angle, the short
// rows at the poles included. Across columns the plain linear blend already does.
class PanoramaFilter {
public:
    explicit PanoramaFilter(int height);

    // Calls add(row, weight) with the integral of each row's kernel over [a, b], in row positions
    // (row centres at whole numbers, the poles at -0.5 and height - 0.5; clamped to them).
    template <typename Add>
    void integrateRows(double a, double b, Add add) const;

private:
    int height, middle;
    std::vector<double> factors; // one per interval between two row centres
};

class Panorama {
public:
    // Largest panorama read, in pixels (16384 x 8192 and its like).
    static constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 27;
    // Widths read, in heights: an equirectangular panorama is 2:1. Far from it, the pixels are so
    // unlike the cube's texels that the resampling costs many times more per texel (a 1 x 65536
    // file took 108 s where the same pixels as 362 x 181 take 0.1 s).
    static constexpr std::int64_t kMinAspect = 1;
    static constexpr std::int64_t kMaxAspect = 4;
    // Why a panorama of this many pixels is not read (a negative or zero side, too many pixels, a
    // width outside kMinAspect to kMaxAspect heights); "" when it is.
    static std::string shapeProblem(std::int64_t width, std::int64_t height);

    Panorama() = default;
    Panorama(int width, int height);

    // Why bytes without either signature are not decoded.
    static constexpr const char *kNoSignature = "neither a Radiance nor an OpenEXR file";
    // True when the bytes start with a Radiance ("#?RADIANCE", "#?RGBE") or OpenEXR signature.
    static bool isPanorama(const void *data, std::size_t size);
    // True for a name ending in .hdr or .exr (any letter case): such a file is read as a panorama
    // whatever it holds, so a damaged one is reported as a damaged panorama.
    static bool isPanoramaName(const std::string &path);
    // Decodes untrusted bytes (flat or run-length RGBE; OpenEXR scan-line or tiled, half, float or
    // uint channels R, G, B, or Y alone, or luminance-chroma Y, RY, BY). The reason on any failure.
    static Result<Panorama> decode(const void *data, std::size_t size);

    bool empty() const { return width == 0; }
    float *pixel(int x, int y) { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
    const float *pixel(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
    // The unit direction through the centre of pixel (x, y), and its solid angle.
    glm::vec3 direction(int x, int y) const;
    double solidAngle(int y) const;

    // Level 0 of a size x size cube map and its box-filtered mip chain. Each cube texel holds the
    // mean over its footprint of the panorama reconstructed bilinearly, each panorama pixel's
    // bilinear spread normalised so that it delivers exactly its energy (radiance x solid angle):
    // the cube's total radiance equals the panorama's, small bright spots included.
    HdrCubeMap toCube(int size) const;
    // The reconstruction's mean over rowWidth x columnWidth pixels (a box centred on the
    // direction of polar angle theta and the given azimuth).
    glm::dvec3 boxAverage(const PanoramaFilter &filter, double theta, double azimuth, double rowWidth,
                          double columnWidth) const;

    int width = 0;
    int height = 0;
    std::vector<float> rgb; // row by row from row 0, three floats a pixel
};

} // namespace envmap
