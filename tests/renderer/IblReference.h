#pragma once

// Double-precision references for the image-based-lighting maps, computed on the CPU from the
// same environment texels the GPU filters. Cube-map faces follow OpenGL's layout: face 0..5 =
// +X, -X, +Y, -Y, +Z, -Z, texel (i, j) at s = (i + 0.5) / size, t = (j + 0.5) / size, row j = 0
// first in memory.

#include <array>
#include <vector>

namespace vantorel::test::ibl {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 normalize(Vec3 v);
double dot(Vec3 a, Vec3 b);

// Unit direction through face coordinates s, t in [0, 1] of a cube face.
Vec3 cubeDirection(int face, double s, double t);
Vec3 texelDirection(int face, int i, int j, int size);
// Exact solid angle of texel (i, j) of a face of size x size texels.
double texelSolidAngle(int i, int j, int size);

// Texel (i, j) of cube-map face `face`.
struct Texel {
    int face, i, j;
};
// About 600 texels on a regular grid over the six faces of a size x size cube map: where the
// tests take a map's RMS error.
std::vector<Texel> gridTexels(int size);

// RGB texels of one level of a cube map, faces one after the other, rows j = 0 first.
struct CubeImage {
    int size = 0;
    std::vector<float> rgb; // 6 * size * size * 3

    CubeImage() = default;
    explicit CubeImage(int faceSize);
    const float *texel(int face, int i, int j) const;
    float *texel(int face, int i, int j);
};

// Split-sum terms (A, B) of F0 * A + B for GGX with height-correlated Smith visibility and
// Schlick Fresnel, at n.v and perceptual roughness r; `nodes` sets the quadrature's order.
struct BrdfTerms {
    double scale = 0, bias = 0;
};
BrdfTerms splitSumReference(double NoV, double roughness, int nodes = 24);

// The environment's texels as points with their solid angles, for the convolutions below.
class EnvironmentSamples {
public:
    explicit EnvironmentSamples(const CubeImage &environment);

    // (1 / pi) * integral of L(l) max(0, n.l) dl.
    Vec3 irradiance(Vec3 n) const;
    // Integral of L(l) D(h) max(0, n.l) dl over the integral of D(h) max(0, n.l) dl with
    // n = v = r and GGX alpha = roughness^2.
    Vec3 ggxLobe(Vec3 r, double roughness) const;

private:
    // Per texel: direction, solid angle, radiance (red, green, blue).
    std::vector<double> dirX, dirY, dirZ, solidAngle, red, green, blue;
};

// Irradiance (1/pi) * integral of max(0, l.y) max(0, n.l) dl of the environment L(l) = max(0, l.y),
// as a function of n.y.
double clampedCosineIrradiance(double ny);

} // namespace vantorel::test::ibl
