#version 410 core
// Prefiltered specular cube map: level L holds the split-sum GGX lobe of roughness L / 4 around
// each direction (n = v = R); level 0 is the environment itself, level 4 (alpha = 1, where the
// GGX weight is the cosine weight) the cosine lobe.
//
// One code path for all levels: a software rasteriser runs both sides of a branch, so the
// levels differ only in loop counts, which are uniform and cost nothing when zero.

#include "include/sampling.glsl"

in vec3 localPos;

uniform samplerCube environmentMap;
uniform float roughness;

out vec4 fragColor;

// Face size of prefilterMap's level 0.
const float kBaseSize = 512.0;

// Per level 0..4: rings and most taps per ring of the GGX and of the cosine quadrature, and the
// lod bias (reading a little coarser than the cells keeps a small, very bright sun from showing
// as a brighter spot than its true lobe). Taps per level: 1, 54, 110, 132, 151. The wider the
// lobe, the coarser the mips it reads and the more taps it needs to resolve a small sun in them.
const int kGgxRings[5] = int[5](0, 6, 8, 8, 0);
const int kGgxTaps[5] = int[5](0, 12, 16, 20, 0);
const int kCosineRings[5] = int[5](0, 0, 0, 0, 8);
const int kCosineTaps[5] = int[5](0, 0, 0, 0, 24);
const float kLodBias[5] = float[5](0.0, 0.5, 0.5, 0.25, 0.25);

void main()
{
    vec3 n = normalize(localPos);
    int level = clamp(int(roughness * 4.0 + 0.5), 0, 4);

    // Mirror: one read from the environment level whose texel matches the target's.
    float faceSize = float(textureSize(environmentMap, 0).x);
    vec3 mirror = textureLod(environmentMap, n, max(log2(faceSize / kBaseSize), 0.0)).rgb;
    vec3 ggx = filteredGgxLobe(environmentMap, n, roughness * roughness, kGgxRings[level],
                               kGgxTaps[level], kLodBias[level]);
    vec3 cosine = filteredCosineLobe(environmentMap, n, kCosineRings[level], kCosineTaps[level],
                                     kLodBias[level]);

    vec3 color = level == 0 ? mirror : (level == 4 ? cosine : ggx);
    fragColor = vec4(color, 1.0);
}
