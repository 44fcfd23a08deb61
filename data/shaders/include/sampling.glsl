// Deterministic filtered sampling of a cube-map environment: quadrature nodes placed by the
// inverse CDF of the lobe, each tap read from the mip level whose texel covers the solid angle
// the tap stands for (filtered importance sampling, Krivanek and Colbert 2008, "Real-time Shading
// with Filtered Importance Sampling"; fixed taps on the mip chain as in Manson and Sloan 2016,
// "Fast Filtering of Reflection Probes"), so the result stays smooth even around a small, very
// bright sun. Needs the source's full mip chain.
#ifndef VANTOREL_SAMPLING_GLSL
#define VANTOREL_SAMPLING_GLSL

#include "brdf.glsl"

const float kGoldenAngle = 2.39996323;

// Orthonormal basis around n, continuous everywhere but at n = -z.
// Duff et al. 2017, "Building an Orthonormal Basis, Revisited".
void tangentFrame(vec3 n, out vec3 t, out vec3 b)
{
    float s = n.z >= 0.0 ? 1.0 : -1.0;
    float a = -1.0 / (s + n.z);
    float c = n.x * n.y * a;
    t = vec3(1.0 + s * n.x * n.x * a, s * c, -s * n.x);
    b = vec3(c, s + n.y * n.y * a, -n.y);
}

// Mip level of a cube map with level-0 faces of faceSize texels whose texel at a face centre
// covers solidAngle. Elsewhere a level-0 texel spans 4 m^3 / faceSize^2 steradians, with m the
// largest absolute component of the unit direction, which the lobe below adds per tap.
float baseLod(float solidAngle, float faceSize)
{
    return 0.5 * log2(solidAngle * faceSize * faceSize / 4.0);
}

// Split-sum GGX lobe around n = v = R, weighted by n.l (Karis 2013, "Real Shading in Unreal
// Engine 4"), on a Fibonacci lattice: `taps` nodes at u = (i + 0.5) / taps of the half-vector CDF,
// cut where n.l reaches 0, turned by the golden angle from one to the next, each read at the mip
// level of its cell. The lattice covers the lobe evenly at any tap count, where rings come in
// whole rings. Returns the integrals over l of L D n.l (rgb) and of D n.l (a), whose ratio is the
// lobe, so that light summed apart can be added to the first.
vec4 fibonacciGgxIntegrals(samplerCube env, vec3 n, float alpha, int taps, float lodBias)
{
    float faceSize = float(textureSize(env, 0).x);
    vec3 t, b;
    tangentFrame(n, t, b);
    float a2 = alpha * alpha;
    float uMax = 1.0 / (1.0 + a2);
    float tapMass = uMax / float(max(taps, 1));
    vec2 rotation = vec2(cos(kGoldenAngle), sin(kGoldenAngle));
    vec2 dir = vec2(1.0, 0.0);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < taps; ++i) {
        float u = (float(i) + 0.5) * tapMass;
        float cos2 = (1.0 - u) / (1.0 + (a2 - 1.0) * u);
        float cosH = sqrt(cos2);
        float NoL = 2.0 * cos2 - 1.0;
        float sinL = 2.0 * sqrt(1.0 - cos2) * cosH;
        vec3 l = sinL * (dir.x * t + dir.y * b) + NoL * n;
        vec3 a = abs(l);
        float m = max(a.x, max(a.y, a.z));
        float lod = baseLod(4.0 * tapMass / distributionGgx(cosH, alpha), faceSize) + lodBias - 1.5 * log2(m);
        sum += textureLod(env, l, lod).rgb * NoL;
        weight += NoL;
        dir = vec2(dir.x * rotation.x - dir.y * rotation.y, dir.x * rotation.y + dir.y * rotation.x);
    }
    // Each tap stands for tapMass of the half vector's D (n.h) and dl = 4 (n.h) dh.
    return vec4(sum, max(weight, 1e-30)) * (4.0 * tapMass);
}

#endif
