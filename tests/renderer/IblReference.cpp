/*
 * Computes double-precision reference values for image-based lighting by numerical integration,
 * along two routes. One places Gauss-Legendre nodes over the GGX lobe: ggxLobeQuadrature hands
 * each light direction and weight to a callback, and splitSumReference adds the weights into the
 * two terms that specularAlbedo combines. The other flattens a CubeImage once into directions,
 * solid angles and colours, and each EnvironmentSamples query then sums over all of them. The
 * second route rests on the cube mapping, so cubeDirection and cubeCoordinates have to stay
 * inverses of each other.
 */
#include "renderer/IblReference.h"

#include <algorithm>
#include <cmath>

namespace vantorel::test::ibl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gauss-Legendre rule on [0, 1] by Newton iteration on the Legendre polynomial.
void gaussLegendre(int n, std::vector<double> &x, std::vector<double> &w)
{
    x.resize(std::size_t(n));
    w.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Starting guess close to the i-th root, counted down from z = 1, so that Newton converges
        // to a different root for each i.
        double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double derivative = 1;
        for (int iteration = 0; iteration < 100; ++iteration) {
            // Three-term recurrence: after step j, p1 holds the Legendre polynomial of degree j at
            // z and p2 the one of degree j - 1, which the derivative formula needs as well.
            double p1 = 1, p2 = 0;
            for (int j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2.0 * j - 1) * z * p2 - (j - 1.0) * p3) / j;
            }
            derivative = n * (z * p1 - p2) / (z * z - 1);
            const double previous = z;
            z = previous - p1 / derivative;
            if (std::fabs(z - previous) < 1e-15)
                break;
        }
        // Maps the root from [-1, 1] to [0, 1], in ascending order. The interval halves, so the
        // usual weight numerator 2 becomes 1; n = 1 gives x = 0.5, w = 1.
        x[std::size_t(i)] = 0.5 * (1 - z);
        w[std::size_t(i)] = 1.0 / ((1 - z * z) * derivative * derivative);
    }
}

} // namespace

// The vector must not be zero: the length is divided by unchecked.
Vec3 normalize(Vec3 v)
{
    const double length = std::sqrt(dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cubeDirection(int face, double s, double t)
{
    // Moves s, t from [0, 1] to [-1, 1] on the face plane at distance 1 from the centre; s = t =
    // 0.5 gives the face's axis.
    const double u = 2 * s - 1, v = 2 * t - 1;
    switch (face) {
    case 0: return normalize({1, -v, -u});
    case 1: return normalize({-1, -v, u});
    case 2: return normalize({u, 1, v});
    case 3: return normalize({u, -1, -v});
    case 4: return normalize({u, -v, 1});
    default: return normalize({-u, -v, -1});
    }
}

Vec3 texelDirection(int face, int i, int j, int size)
{
    return cubeDirection(face, (i + 0.5) / size, (j + 0.5) / size);
}

std::vector<Texel> gridTexels(int size)
{
    std::vector<Texel> texels;
    // About ten samples per axis, starting half a stride in: size 100 takes 5, 15, ..., 95, hence
    // 600 texels. Below size 20 the stride is 1 and every texel is taken.
    const int stride = std::max(1, size / 10);
    for (int face = 0; face < 6; ++face)
        for (int j = stride / 2; j < size; j += stride)
            for (int i = stride / 2; i < size; i += stride)
                texels.push_back({face, i, j});
    return texels;
}

double texelSolidAngle(int i, int j, int size)
{
    // Solid angle of the face rectangle [-1, x] x [-1, y] seen from the cube's centre, corner rule.
    const auto corner = [](double x, double y) { return std::atan2(x * y, std::sqrt(x * x + y * y + 1)); };
    const double x0 = 2.0 * i / size - 1, x1 = 2.0 * (i + 1) / size - 1;
    const double y0 = 2.0 * j / size - 1, y1 = 2.0 * (j + 1) / size - 1;
    // Inclusion-exclusion over the four corners; corner is odd in x and in y. For size 1 each
    // corner contributes pi/6, giving 2 pi/3, a sixth of the sphere.
    return corner(x1, y1) - corner(x0, y1) - corner(x1, y0) + corner(x0, y0);
}

CubeImage::CubeImage(int faceSize)
    : size(faceSize), rgb(std::size_t(6) * std::size_t(faceSize) * std::size_t(faceSize) * 3, 0.0f)
{
}

const float *CubeImage::texel(int face, int i, int j) const
{
    // Indices are not checked. For size 4, face 1, i = 3, j = 2 the texel number is (1 * 4 + 2) *
    // 4 + 3 = 27, so its red value is at float 81.
    return rgb.data() + ((std::size_t(face) * size + std::size_t(j)) * size + std::size_t(i)) * 3;
}

float *CubeImage::texel(int face, int i, int j)
{
    return rgb.data() + ((std::size_t(face) * size + std::size_t(j)) * size + std::size_t(i)) * 3;
}

CubeCoordinates cubeCoordinates(Vec3 d)
{
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int face;
    double sc, tc, ma;
    // Ties go to x, then to y, so an edge or corner direction gets one definite face. The length
    // of d cancels in the division by ma, but d must not be zero.
    if (ax >= ay && ax >= az) {
        face = d.x > 0 ? 0 : 1;
        sc = d.x > 0 ? -d.z : d.z;
        tc = -d.y;
        ma = ax;
    } else if (ay >= az) {
        face = d.y > 0 ? 2 : 3;
        sc = d.x;
        tc = d.y > 0 ? d.z : -d.z;
        ma = ay;
    } else {
        face = d.z > 0 ? 4 : 5;
        sc = d.z > 0 ? d.x : -d.x;
        tc = -d.y;
        ma = az;
    }
    return {face, 0.5 * (sc / ma + 1), 0.5 * (tc / ma + 1)};
}

Vec3 sampleBilinear(const CubeImage &cube, Vec3 d)
{
    const CubeCoordinates c = cubeCoordinates(d);
    const int size = cube.size;
    // Subtracting 0.5 puts texel centres on whole numbers. At s = 0, u is -0.5, and floor gives x0
    // = -1 with fx = 0.5; both columns then clamp to 0 and the edge texel comes back unchanged.
    const double u = c.s * size - 0.5, v = c.t * size - 0.5;
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    Vec3 sum;
    for (int b = 0; b < 2; ++b) {
        for (int a = 0; a < 2; ++a) {
            const double weight = (a ? fx : 1 - fx) * (b ? fy : 1 - fy);
            const float *t = cube.texel(c.face, std::clamp(x0 + a, 0, size - 1), std::clamp(y0 + b, 0, size - 1));
            sum = {sum.x + weight * t[0], sum.y + weight * t[1], sum.z + weight * t[2]};
        }
    }
    return sum;
}

Microfacet microfacet(double NoH, double NoV, double NoL, double VoH, double roughness)
{
    const double a2 = roughness * roughness * roughness * roughness;
    const double denominator = NoH * NoH * (a2 - 1.0) + 1.0;
    const double lambdaV = NoL * std::sqrt(NoV * NoV * (1.0 - a2) + a2);
    const double lambdaL = NoV * std::sqrt(NoL * NoL * (1.0 - a2) + a2);
    // The visibility already contains the division by 4 NoL NoV, so callers must not divide again.
    // At roughness 1, D is 1 / pi and V is 0.5 / (NoL + NoV).
    return {a2 / (kPi * denominator * denominator), 0.5 / (lambdaV + lambdaL), std::pow(1.0 - VoH, 5.0)};
}

void ggxLobeQuadrature(double NoV, double roughness, int nodes, bool wholeCircle,
                       const std::function<void(Vec3 l, double VoH, double weight)> &visit)
{
    // Integral over half vectors h = (sin t cos p, sin t sin p, cos t), in the GGX CDF
    // u = tan^2 t / (tan^2 t + a2) and p, normalised so that du dp / (2 pi) is the pdf measure;
    // integrand 4 V NoL VoH / NoH times F L. Six pieces of p per half circle, with boundaries at
    // +-pi/2, where the horizon cut moves fastest at grazing n.v; for each p, u stops where n.l = 0
    // and runs in w = sqrt(1 - u), which makes the integrand smooth up to the cut.
    std::vector<double> x, w;
    gaussLegendre(nodes, x, w);
    const double alpha = roughness * roughness, a2 = alpha * alpha;
    const double sinV = std::sqrt(1 - NoV * NoV);
    const int pieces = wholeCircle ? 12 : 6;
    // The half circle is normalised by 1 / pi rather than 1 / (2 pi), which counts its mirror
    // image too.
    const double normalisation = wholeCircle ? 1 / (2 * kPi) : 1 / kPi;
    for (int piece = 0; piece < pieces; ++piece) {
        const double p0 = kPi * piece / 6, p1 = kPi * (piece + 1) / 6;
        for (int k = 0; k < nodes; ++k) {
            const double phi = p0 + (p1 - p0) * x[std::size_t(k)];
            const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
            // For fixed phi, NoL = sinV cosPhi sin 2t + NoV cos 2t, which reaches zero at this t.
            // Seen head-on (NoV = 1) the limit is pi/4: a half vector at 45 degrees sends the
            // light to the horizon.
            const double tMax = 0.5 * (std::atan2(sinV * cosPhi, NoV) + kPi / 2);
            const double s2 = std::sin(tMax) * std::sin(tMax), c2 = std::cos(tMax) * std::cos(tMax);
            const double wMin = std::sqrt(a2 * c2 / (s2 + a2 * c2));
            for (int j = 0; j < nodes; ++j) {
                const double wj = wMin + (1 - wMin) * x[std::size_t(j)];
                // The factored form of 1 - wj^2 keeps its precision near wj = 1, where u is tiny
                // and the half vector is close to the normal.
                const double oneMinusU = wj * wj, u = (1 - wj) * (1 + wj);
                const double s = oneMinusU + a2 * u;
                const double cosT = std::sqrt(oneMinusU / s), sinT = std::sqrt(a2 * u / s);
                const double VoH = sinV * sinT * cosPhi + NoV * cosT;
                const double NoL = 2 * VoH * cosT - NoV;
                // The range of w already ends at the horizon; this drops nodes that rounding
                // pushes past it.
                if (NoL <= 0 || VoH <= 0)
                    continue;
                const double vis = 0.5 / (NoL * std::sqrt(NoV * NoV * (1 - a2) + a2)
                                          + NoV * std::sqrt(NoL * NoL * (1 - a2) + a2));
                const double g = 4 * vis * NoL * VoH / cosT;
                // du = 2 w dw, times the length of the w interval, since the nodes lie on [0, 1].
                const double jacobian = 2 * wj * (1 - wMin);
                // The view vector reflected about the half vector, l = 2 VoH h - v, with v in the
                // xz plane.
                const Vec3 l{2 * VoH * sinT * cosPhi - sinV, 2 * VoH * sinT * sinPhi, NoL};
                visit(l, VoH, w[std::size_t(k)] * (p1 - p0) * w[std::size_t(j)] * jacobian * g * normalisation);
            }
        }
    }
}

BrdfTerms splitSumReference(double NoV, double roughness, int nodes)
{
    BrdfTerms terms;
    // The weights do not depend on the azimuth's sign, so half the circle is enough. Schlick's F =
    // F0 (1 - fc) + fc splits each weight into the part multiplied by F0 and the rest.
    ggxLobeQuadrature(NoV, roughness, nodes, false, [&terms](Vec3, double VoH, double weight) {
        const double fc = std::pow(1 - VoH, 5.0);
        terms.scale += weight * (1 - fc);
        terms.bias += weight * fc;
    });
    return terms;
}

SpecularAlbedo specularAlbedo(double f0, BrdfTerms terms)
{
    const double single = f0 * terms.scale + terms.bias;
    const double ems = 1.0 - terms.scale - terms.bias;
    // 1/21 is the cosine-weighted mean of (1 - cos)^5 over the hemisphere. With f0 = 1, scale 0.8
    // and bias 0.1, single is 0.9 and multiple 0.1: a white metal loses no energy.
    const double fAvg = f0 + (1.0 - f0) / 21.0;
    return {single, single * fAvg / (1.0 - ems * fAvg) * ems};
}

EnvironmentSamples::EnvironmentSamples(const CubeImage &environment)
{
    const int n = environment.size;
    for (std::vector<double> *v : {&dirX, &dirY, &dirZ, &solidAngle, &red, &green, &blue})
        v->reserve(std::size_t(6) * n * n);
    for (int face = 0; face < 6; ++face) {
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const Vec3 d = texelDirection(face, i, j, n);
                dirX.push_back(d.x);
                dirY.push_back(d.y);
                dirZ.push_back(d.z);
                // The solid angle depends on i and j alone, as the six faces are congruent. The
                // seven arrays are filled in step, so one index k means the same texel in all of
                // them.
                solidAngle.push_back(texelSolidAngle(i, j, n));
                const float *c = environment.texel(face, i, j);
                red.push_back(c[0]);
                green.push_back(c[1]);
                blue.push_back(c[2]);
            }
        }
    }
}

// The sums below run over every texel of the environment for each direction asked; they are
// written as plain loops over arrays so that the compiler vectorises them (omp simd).
Vec3 EnvironmentSamples::irradiance(Vec3 n) const
{
    double r = 0, g = 0, b = 0;
    const std::size_t count = solidAngle.size();
    const double *x = dirX.data(), *y = dirY.data(), *z = dirZ.data(), *omega = solidAngle.data();
    const double *lr = red.data(), *lg = green.data(), *lb = blue.data();
#pragma omp simd reduction(+ : r, g, b)
    for (std::size_t k = 0; k < count; ++k) {
        const double c = n.x * x[k] + n.y * y[k] + n.z * z[k];
        // Texels below the horizon get weight zero instead of being skipped, which keeps the loop
        // body free of jumps. n must have unit length for c to be a cosine.
        const double weight = c > 0 ? c * omega[k] : 0.0;
        r += weight * lr[k];
        g += weight * lg[k];
        b += weight * lb[k];
    }
    // The cosine integrates to pi over the hemisphere, so a constant sky of 1 gives about 1.
    return {r / kPi, g / kPi, b / kPi};
}

Vec3 EnvironmentSamples::ggxLobe(Vec3 n, double roughness) const
{
    const double alpha = roughness * roughness, a2 = alpha * alpha;
    double r = 0, g = 0, b = 0, total = 0;
    const std::size_t count = solidAngle.size();
    const double *x = dirX.data(), *y = dirY.data(), *z = dirZ.data(), *omega = solidAngle.data();
    const double *lr = red.data(), *lg = green.data(), *lb = blue.data();
#pragma omp simd reduction(+ : r, g, b, total)
    for (std::size_t k = 0; k < count; ++k) {
        const double c = n.x * x[k] + n.y * y[k] + n.z * z[k];
        // h halves the angle between n and l: NoH^2 = (1 + n.l) / 2.
        const double cos2 = 0.5 * (1 + c);
        // Same value as cos2 * (a2 - 1) + 1, but without losing a small a2 to rounding near the
        // lobe's peak.
        const double den = (1 - cos2) + cos2 * a2;
        const double weight = c > 0 ? a2 / (den * den) * c * omega[k] : 0.0;
        r += weight * lr[k];
        g += weight * lg[k];
        b += weight * lb[k];
        total += weight;
    }
    // Dividing by the summed weights cancels D's missing 1 / pi and returns a constant sky
    // unchanged up to rounding. Roughness must be above 0, or no weight is positive.
    return {r / total, g / total, b / total};
}

double clampedCosineIrradiance(double ny)
{
    // (1/pi) * integral of max(0, cos a) max(0, cos b) over the sphere, for axes gamma apart:
    // (2 / (3 pi)) * ((pi - gamma) cos gamma + sin gamma).
    const double gamma = std::acos(std::fmax(-1.0, std::fmin(1.0, ny)));
    return 2.0 / (3.0 * kPi) * ((kPi - gamma) * std::cos(gamma) + std::sin(gamma));
}

} // namespace vantorel::test::ibl
