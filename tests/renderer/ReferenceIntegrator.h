#pragma once

// Ground truth for the frame: the radiance a surface of the renderer's material sends towards the
// eye under an environment or a directional light, integrated over the hemisphere by brute force
// in double precision. The material is the one docs/image-based-lighting.md describes, its terms
// those of IblReference; nothing here uses the split sum, the prefiltered maps or any structure of
// the precompute.

#include "renderer/IblReference.h"

#include <vector>

namespace vantorel::test::ibl {

struct Material {
    Vec3 baseColor{1, 1, 1}; // linear
    double roughness = 0.5;  // perceptual, after the renderer's floor
    double metallic = 0;
};

class ReferenceIntegrator {
public:
    // The environment's level 0, as the renderer holds it.
    explicit ReferenceIntegrator(const CubeImage &environment);

    // How the specular lobe is integrated over the environment. Every cell of the environment at
    // its own direction (cells of at most kCellFaceSize^2 a face), exact for lobes wide against a
    // cell; or a quadrature in the lobe's own variables reading level 0 bilinearly, for lobes a
    // few cells wide and narrower. Automatic takes the quadrature below kQuadratureAlpha.
    enum class Method { Automatic, CellSum, LobeQuadrature };
    static constexpr int kCellFaceSize = 128;
    static constexpr double kQuadratureAlpha = 0.03;
    // The quadrature's Gauss-Legendre order (12 * order^2 nodes over the whole circle).
    static constexpr int kQuadratureNodes = 12;

    // The material seen at one n.v, per channel: its specular F0 (the two parts' F0 mixed;
    // Schlick's Fresnel is linear in F0) and the albedo of the lobes spread evenly over the
    // directions of light, both parts' multiple scattering and the dielectric's diffuse.
    struct Lobes {
        double f0[3];
        double even[3];
    };
    static Lobes lobes(const Material &material, double NoV);
    // The same from the split-sum terms tabulated over n.v once (linear between 256 points), for
    // the many points of one material.
    class LobeTable {
    public:
        explicit LobeTable(const Material &material);
        Lobes at(double NoV) const;

    private:
        Material material;
        std::vector<BrdfTerms> terms;
    };

    // Radiance towards v (unit, from the surface to the eye) of a surface of unit normal n.
    Vec3 sky(const Material &material, Vec3 n, Vec3 v, Method method = Method::Automatic) const;
    // The same under a directional light from `towardsLight` (unit) of `irradiance` at normal
    // incidence, alone.
    static Vec3 sun(const Material &material, Vec3 n, Vec3 v, Vec3 towardsLight, Vec3 irradiance);
    // Both with the lobes given, for many directions about one n.v (the points of a pixel).
    Vec3 sky(const Material &material, const Lobes &lobes, Vec3 n, Vec3 v, Method method = Method::Automatic) const;
    static Vec3 sun(const Material &material, const Lobes &lobes, Vec3 n, Vec3 v, Vec3 towardsLight, Vec3 irradiance);

private:
    CubeImage level0;
    // Per cell: where its light comes from (its brightness-weighted mean direction) and its light
    // (radiance times solid angle, red, green, blue).
    std::vector<double> dirX, dirY, dirZ, red, green, blue;
};

} // namespace vantorel::test::ibl
