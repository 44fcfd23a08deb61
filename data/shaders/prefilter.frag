#version 410 core
// Prefiltered specular cube map: level L holds the split-sum GGX lobe of roughness L / 4 around
// each direction (n = v = R); level 0 is the environment itself, level 4 (alpha = 1, where the
// GGX weight is the cosine weight) the cosine lobe.
//
// Levels 0, 1 and 4 read the environment. Levels 2 and 3 read the level before them, already a
// smooth lobe, through a narrower GGX kernel: level 2 the mip chain built from level 1, level 3
// level 2 itself (SkyLight binds these). A small, very bright sun is a point that the
// environment's box-filtered mips can only place to within a texel; after level 1 it is a smooth
// spot of several texels, which few taps read without error.
//
// One code path for all levels, which differ only in loop counts: uniform, and nearly free when
// zero. (On llvmpipe an if-chain over the level costs the mirror level three times as much.)

#include "include/sampling.glsl"
#include "include/sh.glsl"

in vec3 localPos;
flat in vec3 shCoefficients[9];

uniform samplerCube environmentMap;
uniform float roughness;

out vec4 fragColor;

// Face size of prefilterMap's level 0.
const float kBaseSize = 512.0;

// Level 1: rings and most taps per ring on the environment, and the lod bias (reading a little
// coarser than the cells keeps a small, very bright sun from showing as a brighter spot than
// its true lobe).
const int kGgxRings[5] = int[5](0, 6, 0, 0, 0);
const int kGgxTaps[5] = int[5](0, 12, 0, 0, 0);
const float kLodBias[5] = float[5](0.0, 0.5, 0.0, 0.0, 0.0);
// Levels 2 and 3: taps, and the alpha of the kernel that takes the level before to this one.
// GGX lobes do not compose exactly (the tails add like alphas, the cores like their squares);
// these alphas, 1.1 and 1.0 times the difference of the two levels' alphas, are fitted against
// the full convolution of a small sun and of a sharp horizon.
const int kKernelTaps[5] = int[5](0, 0, 64, 24, 0);
const float kKernelAlpha[5] = float[5](0.0, 0.0, 0.20625, 0.3125, 0.0);

void main()
{
    vec3 n = normalize(localPos);
    int level = clamp(int(roughness * 4.0 + 0.5), 0, 4);

    // Mirror: one read from the environment level whose texel matches the target's.
    float faceSize = float(textureSize(environmentMap, 0).x);
    vec3 mirror = textureLod(environmentMap, n, max(log2(faceSize / kBaseSize), 0.0)).rgb;
    vec3 ggx = filteredGgxLobe(environmentMap, n, roughness * roughness, kGgxRings[level],
                               kGgxTaps[level], kLodBias[level]);
    vec3 kernel = fibonacciGgxLobe(environmentMap, n, kKernelAlpha[level], kKernelTaps[level], 0.0);
    vec3 cosine = shCosineMean(shCoefficients, n);

    vec3 color = level == 0 ? mirror : (level == 1 ? ggx : (level == 4 ? cosine : kernel));
    fragColor = vec4(color, 1.0);
}
