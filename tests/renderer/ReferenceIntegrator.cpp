/*
 * Computes reference radiance for one surface point in double precision, under a cube-map
 * environment or a single directional light. The constructor reduces the environment to cells held
 * in parallel arrays, and keeps level 0 as well for narrow specular lobes. A material is first
 * turned into Lobes for one n.v, either directly or through a LobeTable. Both sky and sun then
 * combine those Lobes with the geometry, so the Lobes passed in must belong to the same material
 * and n.v as the other arguments.
 */
#include "renderer/ReferenceIntegrator.h"

#include <algorithm>
#include <cmath>

namespace vantorel::test::ibl {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDielectricF0 = 0.04;

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

} // namespace

ReferenceIntegrator::ReferenceIntegrator(const CubeImage &environment) : level0(environment)
{
    const int size = environment.size;
    // A 512 face gives blocks of 4 texels and 128 cells a side; a 64 face keeps blocks of 1 and so
    // 64 cells.
    const int block = std::max(1, size / kCellFaceSize), cells = size / block;
    for (std::vector<double> *v : {&dirX, &dirY, &dirZ, &red, &green, &blue})
        v->reserve(std::size_t(6) * std::size_t(cells) * std::size_t(cells));
    for (int face = 0; face < 6; ++face) {
        for (int cj = 0; cj < cells; ++cj) {
            for (int ci = 0; ci < cells; ++ci) {
                Vec3 light, weighted;
                for (int j = cj * block; j < (cj + 1) * block; ++j) {
                    for (int i = ci * block; i < (ci + 1) * block; ++i) {
                        const double omega = texelSolidAngle(i, j, size);
                        const float *t = environment.texel(face, i, j);
                        const Vec3 d = texelDirection(face, i, j, size);
                        // The tiny addend gives a black cell equal weights instead of none, so
                        // there is still a mean direction to normalise.
                        const double brightness = (double(t[0]) + t[1] + t[2]) * omega + 1e-30;
                        // The solid angle is already multiplied in here, so the sums over cells in
                        // sky need no further weight.
                        light = {light.x + t[0] * omega, light.y + t[1] * omega, light.z + t[2] * omega};
                        weighted = {weighted.x + brightness * d.x, weighted.y + brightness * d.y, weighted.z + brightness * d.z};
                    }
                }
                const Vec3 d = normalize(weighted);
                dirX.push_back(d.x);
                dirY.push_back(d.y);
                dirZ.push_back(d.z);
                red.push_back(light.x);
                green.push_back(light.y);
                blue.push_back(light.z);
            }
        }
    }
}

namespace {

ReferenceIntegrator::Lobes lobesOf(const Material &material, BrdfTerms terms)
{
    using Lobes = ReferenceIntegrator::Lobes;
    const SpecularAlbedo dielectric = specularAlbedo(kDielectricF0, terms);
    const double m = material.metallic;
    const double base[3] = {material.baseColor.x, material.baseColor.y, material.baseColor.z};
    Lobes lobes{};
    for (int c = 0; c < 3; ++c) {
        const SpecularAlbedo metal = specularAlbedo(base[c], terms);
        lobes.f0[c] = (1 - m) * kDielectricF0 + m * base[c];
        // The diffuse part gets only what the dielectric's specular leaves over, and the metal has
        // none. With metallic 0 and base colour 1 the sum reduces to 1 - single, so together with
        // the single scattering the surface returns all the light.
        lobes.even[c] = (1 - m) * dielectric.multiple + m * metal.multiple
            + (1 - m) * base[c] * (1 - dielectric.single - dielectric.multiple);
    }
    return lobes;
}

constexpr int kTablePoints = 256;

} // namespace

ReferenceIntegrator::Lobes ReferenceIntegrator::lobes(const Material &material, double NoV)
{
    return lobesOf(material, splitSumReference(NoV, material.roughness, 24));
}

ReferenceIntegrator::LobeTable::LobeTable(const Material &m) : material(m)
{
    // Entry 0 is evaluated at 1e-4 rather than 0, the same floor that sky and sun put under n.v.
    for (int k = 0; k < kTablePoints; ++k)
        terms.push_back(splitSumReference(std::max(double(k) / (kTablePoints - 1), 1e-4), m.roughness, 24));
}

ReferenceIntegrator::Lobes ReferenceIntegrator::LobeTable::at(double NoV) const
{
    const double x = std::clamp(NoV, 0.0, 1.0) * (kTablePoints - 1);
    // Capping k at the last but one entry keeps k + 1 in range: n.v = 1 gives x = 255, k = 254 and
    // f = 1, which is the last entry exactly. For n.v = 0.5, x = 127.5 lies halfway between
    // entries 127 and 128.
    const int k = std::min(int(x), kTablePoints - 2);
    const double f = x - k;
    const BrdfTerms &a = terms[std::size_t(k)], &b = terms[std::size_t(k) + 1];
    // The terms are interpolated and the lobes derived from the result, so one table serves all
    // three channels.
    return lobesOf(material, {a.scale + f * (b.scale - a.scale), a.bias + f * (b.bias - a.bias)});
}

Vec3 ReferenceIntegrator::sun(const Material &material, Vec3 n, Vec3 v, Vec3 towardsLight, Vec3 irradiance)
{
    return sun(material, lobes(material, std::max(dot(n, v), 1e-4)), n, v, towardsLight, irradiance);
}

Vec3 ReferenceIntegrator::sky(const Material &material, Vec3 n, Vec3 v, Method method) const
{
    return sky(material, lobes(material, std::max(dot(n, v), 1e-4)), n, v, method);
}

Vec3 ReferenceIntegrator::sun(const Material &material, const Lobes &lobes, Vec3 n, Vec3 v, Vec3 towardsLight, Vec3 irradiance)
{
    const double NoL = dot(n, towardsLight);
    // Light at or below the horizon contributes nothing, and the microfacet terms are only
    // evaluated for a positive n.l.
    if (NoL <= 0)
        return {};
    const double NoV = std::max(dot(n, v), 1e-4);
    const Vec3 h = normalize({v.x + towardsLight.x, v.y + towardsLight.y, v.z + towardsLight.z});
    const Microfacet f = microfacet(std::max(dot(n, h), 0.0), NoV, NoL, std::max(dot(v, h), 0.0), material.roughness);
    const double e[3] = {irradiance.x, irradiance.y, irradiance.z};
    double out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = (f.d * f.v * (lobes.f0[c] * (1 - f.w) + f.w) + lobes.even[c] / kPi) * e[c] * NoL;
    return {out[0], out[1], out[2]};
}

Vec3 ReferenceIntegrator::sky(const Material &material, const Lobes &lobes, Vec3 n, Vec3 v, Method method) const
{
    const double NoV = std::max(dot(n, v), 1e-4);
    const double alpha = material.roughness * material.roughness, a2 = alpha * alpha;
    // The threshold applies to alpha, not roughness: roughness 0.17 gives 0.0289 and takes the
    // quadrature, 0.18 gives 0.0324 and takes the cells.
    const bool quadrature = method == Method::LobeQuadrature || (method == Method::Automatic && alpha < kQuadratureAlpha);

    // Every cell: the evenly spread lobes' cosine sum, and unless the quadrature takes it, the
    // specular lobe as D V (F0 (1 - w) + w) n.l in its two parts.
    double cosR = 0, cosG = 0, cosB = 0;
    // s0 gathers the part that F0 scales and s1 the part that it does not, so F0 enters only once,
    // after the integration.
    double s0R = 0, s0G = 0, s0B = 0, s1R = 0, s1G = 0, s1B = 0;
    const std::size_t count = red.size();
    const double *x = dirX.data(), *y = dirY.data(), *z = dirZ.data();
    const double *lr = red.data(), *lg = green.data(), *lb = blue.data();
    // A factor instead of a branch keeps the loop body uniform for vectorising. At 0 the specular
    // sums are left for the quadrature to fill.
    const double specularOn = quadrature ? 0.0 : 1.0;
    const double visV = std::sqrt(NoV * NoV * (1 - a2) + a2);
#pragma omp simd reduction(+ : cosR, cosG, cosB, s0R, s0G, s0B, s1R, s1G, s1B)
    for (std::size_t k = 0; k < count; ++k) {
        const double NoL = n.x * x[k] + n.y * y[k] + n.z * z[k];
        const double VoL = v.x * x[k] + v.y * y[k] + v.z * z[k];
        const double c = NoL > 0 ? NoL : 0.0;
        // |v + l| and the half vector's cosines; l opposite v (|v + l| = 0) lies below the horizon.
        const double length = std::sqrt(std::max(2 + 2 * VoL, 1e-300));
        // For unit vectors the squared length of v + l is 2 + 2 v.l, so no half vector has to be
        // built. With v.l = 0 the length is 1.414 and v.h is 0.707.
        const double NoH = (NoV + c) / length, VoH = std::min(1.0, std::max(0.0, (1 + VoL) / length));
        const double den = NoH * NoH * (a2 - 1) + 1;
        const double d = a2 / (kPi * den * den);
        // Smith's height-correlated visibility, with the 1 / (4 n.l n.v) of the BRDF already
        // included. It is evaluated for cells below the horizon too, where c = 0 leaves n.v times
        // alpha as the denominator; the floor on n.v keeps that above zero for a nonzero
        // roughness.
        const double vis = 0.5 / (c * visV + NoV * std::sqrt(c * c * (1 - a2) + a2));
        const double m = 1 - VoH, w = m * m * m * m * m;
        const double lobe = NoL > 0 ? specularOn * d * vis * c : 0.0;
        cosR += c * lr[k];
        cosG += c * lg[k];
        cosB += c * lb[k];
        s0R += lobe * (1 - w) * lr[k];
        s0G += lobe * (1 - w) * lg[k];
        s0B += lobe * (1 - w) * lb[k];
        s1R += lobe * w * lr[k];
        s1G += lobe * w * lg[k];
        s1B += lobe * w * lb[k];
    }

    if (quadrature) {
        // The lobe's frame: n up, v in the x-z plane on the +x side.
        const Vec3 tangentV{v.x - NoV * n.x, v.y - NoV * n.y, v.z - NoV * n.z};
        // Looking straight along the normal leaves no tangent to normalise, and any one will do as
        // the lobe is then round about n. The helper axis is switched at 0.9 so that it is never
        // nearly parallel to n.
        const Vec3 t = dot(tangentV, tangentV) > 1e-20
            ? normalize(tangentV)
            : normalize(cross(std::fabs(n.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, n));
        const Vec3 b = cross(n, t);
        // The weight takes the place of lobe times solid angle in the cell sum, so the radiance
        // gets no extra cosine here. The evenly spread part still comes from the cells above.
        ggxLobeQuadrature(NoV, material.roughness, kQuadratureNodes, true, [&](Vec3 l, double VoH, double weight) {
            const Vec3 world{t.x * l.x + b.x * l.y + n.x * l.z, t.y * l.x + b.y * l.y + n.y * l.z, t.z * l.x + b.z * l.y + n.z * l.z};
            // Level 0 is read directly because a lobe this narrow can resolve detail that a cell
            // has averaged away.
            const Vec3 radiance = sampleBilinear(level0, world);
            const double w = std::pow(1 - VoH, 5.0);
            s0R += weight * (1 - w) * radiance.x;
            s0G += weight * (1 - w) * radiance.y;
            s0B += weight * (1 - w) * radiance.z;
            s1R += weight * w * radiance.x;
            s1G += weight * w * radiance.y;
            s1B += weight * w * radiance.z;
        });
    }
    const double cosine[3] = {cosR, cosG, cosB}, s0[3] = {s0R, s0G, s0B}, s1[3] = {s1R, s1G, s1B};
    double out[3];
    // Under constant radiance L the cosine sum is about pi L, so the division by pi makes the even
    // lobes return their albedo times L. The specular sums already carry that pi in the
    // distribution term.
    for (int c = 0; c < 3; ++c)
        out[c] = lobes.f0[c] * s0[c] + s1[c] + lobes.even[c] * cosine[c] / kPi;
    return {out[0], out[1], out[2]};
}

} // namespace vantorel::test::ibl
