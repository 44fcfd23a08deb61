#version 410 core
// Benchmark floor for the irradiance and prefilter passes: one environment read in the texel's
// direction, written as it is.

in vec3 localPos;

uniform samplerCube environmentMap;

out vec4 fragColor;

void main()
{
    fragColor = textureLod(environmentMap, localPos, 0.0);
}
