#version 410 core
// Irradiance cube map: the cosine-weighted mean radiance around each direction, so a constant
// environment of radiance L gives L. Evaluated from the environment's order-2 spherical harmonics,
// which the vertex stage projects.

#include "include/sh.glsl"

in vec3 localPos;
flat in vec3 shCoefficients[9];

out vec4 fragColor;

void main()
{
    fragColor = vec4(shCosineMean(shCoefficients, normalize(localPos)), 1.0);
}
