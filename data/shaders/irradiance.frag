#version 410 core
// Irradiance cube map: the cosine-weighted mean radiance around each direction, so a constant
// environment of radiance L gives L.

#include "include/sampling.glsl"

in vec3 localPos;

uniform samplerCube environmentMap;

out vec4 fragColor;

// 8 rings of up to 20 taps (133 in all), each read at the mip level its cell covers.
const int kRings = 8;
const int kMaxTapsPerRing = 20;
const float kLodBias = 0.0;

void main()
{
    vec3 n = normalize(localPos);
    fragColor = vec4(filteredCosineLobe(environmentMap, n, kRings, kMaxTapsPerRing, kLodBias), 1.0);
}
