#version 410 core
// Benchmark floor for the cube-face captures: one environment read per fragment, written as is.

in vec3 localPos;

uniform samplerCube environmentMap;

out vec4 fragColor;

void main()
{
    fragColor = textureLod(environmentMap, localPos, 0.0);
}
