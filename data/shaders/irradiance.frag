#version 410 core
// Irradiance cube map: the cosine-weighted mean radiance around each direction, so a constant
// environment of radiance L gives L.

#include "include/sampling.glsl"

in vec3 localPos;

uniform samplerCube environmentMap;

out vec4 fragColor;

void main()
{
    vec3 n = normalize(localPos);
    fragColor = vec4(filteredCosineLobe(environmentMap, n, IRR_RINGS, IRR_TAPS, IRR_BIAS), 1.0);
}
