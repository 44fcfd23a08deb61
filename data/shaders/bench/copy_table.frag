#version 410 core
// Benchmark floor for the BRDF table: one environment read per fragment into the two channels.

in vec2 uv;

uniform samplerCube environmentMap;

out vec2 fragColor;

void main()
{
    fragColor = textureLod(environmentMap, vec3(uv * 2.0 - 1.0, 1.0), 0.0).rg;
}
