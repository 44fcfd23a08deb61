#pragma once

// Double-precision references for the image-based-lighting maps, computed on the CPU from the
// same environment texels the GPU filters. Cube-map faces follow OpenGL's layout: face 0..5 =
// +X, -X, +Y, -Y, +Z, -Z, texel (i, j) at s = (i + 0.5) / size, t = (j + 0.5) / size, row j = 0
// first in memory.

#include <array>
#include <functional>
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

// Where direction d meets the cube: face 0..5 and face coordinates s, t in [0, 1] (OpenGL's
// major-axis table).
struct CubeCoordinates {
    int face;
    double s, t;
};
CubeCoordinates cubeCoordinates(Vec3 d);
// Level 0 read bilinearly between texel centres, clamped at each face's edges.
Vec3 sampleBilinear(const CubeImage &cube, Vec3 d);

// GGX distribution D, height-correlated Smith visibility V = G2 / (4 NoL NoV) and Schlick's
// weight w = (1 - VoH)^5 (Walter et al. 2007, Heitz 2014, Schlick 1994), for perceptual roughness
// r (alpha = r^2): the specular BRDF is D V (F0 + (1 - F0) w).
struct Microfacet {
    double d, v, w;
};
Microfacet microfacet(double NoH, double NoV, double NoL, double VoH, double roughness);

// Quadrature of the GGX specular lobe about n = +z seen from v = (sqrt(1 - NoV^2), 0, NoV):
// visit(l, VoH, weight) for each node, so that the sum of weight * F(VoH) * L(l) is the integral
// of L(l) D V F (n.l) dl over the hemisphere. Gauss-Legendre of order `nodes` in GGX's
// importance-sampling variables, on pieces on which the integrand is smooth. Without
// `wholeCircle` only half the azimuths are visited, for L mirror-symmetric about the plane of n
// and v.
void ggxLobeQuadrature(double NoV, double roughness, int nodes, bool wholeCircle,
                       const std::function<void(Vec3 l, double VoH, double weight)> &visit);

// Split-sum terms (A, B) of F0 * A + B for GGX with height-correlated Smith visibility and
// Schlick Fresnel, at n.v and perceptual roughness r; `nodes` sets the quadrature's order.
struct BrdfTerms {
    double scale = 0, bias = 0;
};
BrdfTerms splitSumReference(double NoV, double roughness, int nodes = 24);

// The two specular lobes' albedo for one channel of F0: single scattering F0 A + B and the
// multiple-scattering compensation Fms Ems, Ems = 1 - (A + B), Fms = (F0 A + B) Favg / (1 - Ems
// Favg), Favg = F0 + (1 - F0) / 21 (Fdez-Aguero 2019).
struct SpecularAlbedo {
    double single = 0, multiple = 0;
};
SpecularAlbedo specularAlbedo(double f0, BrdfTerms terms);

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
