// Deterministic filtered sampling of a cube-map environment: quadrature nodes placed by the
// inverse CDF of the lobe, each tap read from the mip level whose texel covers the solid angle
// the tap stands for (filtered importance sampling, Krivanek and Colbert 2008, "Real-time Shading
// with Filtered Importance Sampling"; fixed taps on the mip chain as in Manson and Sloan 2016,
// "Fast Filtering of Reflection Probes"), so a few dozen taps give a smooth result even around a
// small, very bright sun. Needs the environment's full mip chain.
#ifndef VANTOREL_SAMPLING_GLSL
#define VANTOREL_SAMPLING_GLSL

#include "brdf.glsl"

// Gauss-Legendre nodes and weights on [0, 1] for 2 to 8 nodes, one rule after the other.
const float kGaussX[35] = float[35](
    0.211324865, 0.788675135,
    0.112701665, 0.500000000, 0.887298335,
    0.069431844, 0.330009478, 0.669990522, 0.930568156,
    0.046910077, 0.230765345, 0.500000000, 0.769234655, 0.953089923,
    0.033765243, 0.169395307, 0.380690407, 0.619309593, 0.830604693, 0.966234757,
    0.025446044, 0.129234407, 0.297077424, 0.500000000, 0.702922576, 0.870765593, 0.974553956,
    0.019855072, 0.101666761, 0.237233795, 0.408282679, 0.591717321, 0.762766205, 0.898333239, 0.980144928);
const float kGaussW[35] = float[35](
    0.500000000, 0.500000000,
    0.277777778, 0.444444444, 0.277777778,
    0.173927423, 0.326072577, 0.326072577, 0.173927423,
    0.118463443, 0.239314335, 0.284444444, 0.239314335, 0.118463443,
    0.085662246, 0.180380787, 0.233956967, 0.233956967, 0.180380787, 0.085662246,
    0.064742483, 0.139852696, 0.190915025, 0.208979592, 0.190915025, 0.139852696, 0.064742483,
    0.050614268, 0.111190517, 0.156853323, 0.181341892, 0.181341892, 0.156853323, 0.111190517, 0.050614268);

// Index of the first node of the n-node rule.
int gaussFirst(int nodes)
{
    return (nodes - 2) * (nodes + 1) / 2;
}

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
// largest absolute component of the unit direction, which ringTaps adds per tap.
float baseLod(float solidAngle, float faceSize)
{
    return 0.5 * log2(solidAngle * faceSize * faceSize / 4.0);
}

// Sum of `taps` reads evenly spaced on the ring at polar angle (sinTheta, cosTheta) around n,
// turned by the golden angle per ring so that the rings' taps do not line up.
vec3 ringTaps(samplerCube env, vec3 n, vec3 t, vec3 b, int ring, int taps, float sinTheta,
              float cosTheta, float lod)
{
    float step = 2.0 * kPi / float(taps);
    float phi = float(ring) * kGoldenAngle + 0.5 * step;
    vec2 dir = vec2(cos(phi), sin(phi));
    vec2 rotation = vec2(cos(step), sin(step));
    vec3 sum = vec3(0.0);
    for (int i = 0; i < taps; ++i) {
        vec3 l = sinTheta * (dir.x * t + dir.y * b) + cosTheta * n;
        vec3 a = abs(l);
        float m = max(a.x, max(a.y, a.z));
        sum += textureLod(env, l, lod - 1.5 * log2(m)).rgb;
        dir = vec2(dir.x * rotation.x - dir.y * rotation.y, dir.x * rotation.y + dir.y * rotation.x);
    }
    return sum;
}

// Taps per ring so that a tap's cell is about as wide as the ring is deep.
int tapsOnRing(float sinTheta, float ringDepth, int maxTaps)
{
    return clamp(int(2.0 * kPi * sinTheta / ringDepth + 0.5), 3, maxTaps);
}

// Split-sum GGX lobe around n = v = R, weighted by n.l (Karis 2013, "Real Shading in Unreal
// Engine 4"): rings at Gauss-Legendre nodes of the GGX half-vector CDF, cut where n.l reaches 0.
vec3 filteredGgxLobe(samplerCube env, vec3 n, float alpha, int rings, int maxTaps, float lodBias)
{
    float faceSize = float(textureSize(env, 0).x);
    vec3 t, b;
    tangentFrame(n, t, b);
    float a2 = alpha * alpha;
    // n.l = cos(2 theta_h) > 0 up to theta_h = pi/4, where the CDF u = tan^2/(tan^2 + a2) is 1/(1 + a2).
    float uMax = 1.0 / (1.0 + a2);
    int first = gaussFirst(rings);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int k = 0; k < rings; ++k) {
        float u = kGaussX[first + k] * uMax;
        float mass = kGaussW[first + k] * uMax;
        float cos2 = (1.0 - u) / (1.0 + (a2 - 1.0) * u);
        float sin2 = 1.0 - cos2;
        float cosH = sqrt(cos2);
        float sinH = sqrt(sin2);
        float NoL = 2.0 * cos2 - 1.0;
        float sinL = 2.0 * sinH * cosH;
        // du/dtheta_h = 2 a2 sin cos / (sin^2 + a2 cos^2)^2; the ring spans twice that angle in l.
        float s = sin2 + a2 * cos2;
        float depth = mass * s * s / (a2 * sinH * cosH);
        int taps = tapsOnRing(sinL, depth, maxTaps);
        float tapMass = mass / float(taps);
        // pdf of l = D(h) / 4 per steradian when n = v.
        float solidAngle = 4.0 * tapMass / distributionGgx(cosH, alpha);
        vec3 ring = ringTaps(env, n, t, b, k, taps, sinL, NoL,
                             baseLod(solidAngle, faceSize) + lodBias);
        sum += ring * (tapMass * NoL);
        weight += float(taps) * tapMass * NoL;
    }
    return sum / max(weight, 1e-30);
}

// The same lobe on a Fibonacci lattice: `taps` nodes at u = (i + 0.5) / taps of the half-vector
// CDF, turned by the golden angle from one to the next, each read at the mip level of its cell.
// For sources that are already smooth, where rings would waste taps on the narrow centre.
vec3 fibonacciGgxLobe(samplerCube env, vec3 n, float alpha, int taps, float lodBias)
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
    return sum / max(weight, 1e-30);
}

#endif
