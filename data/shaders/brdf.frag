#version 410 core
// Split-sum BRDF table (Karis 2013, "Real Shading in Unreal Engine 4"): red = scale A, green =
// bias B of the specular reflectance F0 * A + B, with GGX and height-correlated Smith visibility.
// Texel (i, j) holds n.v = (i + 0.5) / 512 and r = (j + 0.5) / 512; A + B is the directional
// albedo that the sky light's multiple-scattering compensation needs.

#include "include/brdf.glsl"

in vec2 uv;

out vec2 fragColor;

// Gauss-Legendre rules on [0, 1]: 3 nodes per azimuth half, 6 along the half-vector CDF.
const float kPhiX[3] = float[3](0.112701665, 0.500000000, 0.887298335);
const float kPhiW[3] = float[3](0.277777778, 0.444444444, 0.277777778);
const float kCdfX[6] = float[6](0.033765243, 0.169395307, 0.380690407, 0.619309593, 0.830604693, 0.966234757);
const float kCdfW[6] = float[6](0.085662246, 0.180380787, 0.233956967, 0.233956967, 0.180380787, 0.085662246);

// The integral over half vectors h = (sin t cos p, sin t sin p, cos t), with v in the xz plane,
// in the variables GGX importance sampling uses: the CDF u = tan^2 t / (tan^2 t + a2) and p.
// Deterministic Gauss-Legendre nodes instead of random samples, with three changes that make
// the integrand smooth on every piece, so that 36 nodes are accurate to 5e-3 (worst texel):
//  - only p in [0, pi] (the integrand is even in p), in two halves split at p = pi/2, where at
//    grazing n.v the cut below moves fastest;
//  - u runs only up to the cut where l falls below the horizon (n.l = 0), found in closed form;
//  - u = 1 - w^2, which absorbs the 1/sqrt(1 - u) growth of the integrand near the cut.
void main()
{
    float NoV = uv.x;
    float roughness = uv.y;
    float alpha = roughness * roughness;
    float a2 = alpha * alpha;
    float sinV = sqrt(max(1.0 - NoV * NoV, 0.0));

    vec2 sum = vec2(0.0);
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 3; ++k) {
            float phi = (float(side) + kPhiX[k]) * 0.5 * kPi;
            float cosPhi = cos(phi);
            // n.l >= 0 holds for 2t <= d + pi/2 with d = atan2(sinV cosPhi, NoV). Written with
            // q = |(a, NoV)| so neither sin^2 nor cos^2 of that bound cancels.
            float a = sinV * cosPhi;
            float q = sqrt(a * a + NoV * NoV);
            float sinTerm = a >= 0.0 ? q + a : NoV * NoV / (q - a); // 2q sin^2(tMax)
            float cosTerm = a >= 0.0 ? NoV * NoV / (q + a) : q - a; // 2q cos^2(tMax)
            float wMin = sqrt(a2 * cosTerm / (sinTerm + a2 * cosTerm)); // sqrt(1 - uMax)

            vec2 inner = vec2(0.0);
            for (int j = 0; j < 6; ++j) {
                float w = mix(wMin, 1.0, kCdfX[j]);
                float oneMinusU = w * w;
                float u = (1.0 - w) * (1.0 + w);
                float s = oneMinusU + a2 * u;
                float cosT = sqrt(oneMinusU / s);
                float sinT = sqrt(a2 * u / s);
                float VoH = sinV * sinT * cosPhi + NoV * cosT;
                float NoL = 2.0 * VoH * cosT - NoV;
                if (NoL > 0.0 && VoH > 0.0) {
                    // Estimator of Karis 2013 with V = G2 / (4 NoL NoV): 4 V NoL VoH / NoH.
                    float g = 4.0 * visibilitySmithGgxCorrelated(NoV, NoL, alpha) * NoL * VoH / cosT;
                    float fc = schlickWeight(VoH);
                    inner += kCdfW[j] * 2.0 * w * g * vec2(1.0 - fc, fc);
                }
            }
            sum += kPhiW[k] * (1.0 - wMin) * inner;
        }
    }
    // Each half spans pi/2 of the pi that the normalised azimuth measure 1/pi covers.
    fragColor = sum * 0.5;
}
