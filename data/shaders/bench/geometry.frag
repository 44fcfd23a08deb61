#version 410 core
// Benchmark floor: constant G-buffer outputs.

layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
layout(location = 2) out vec4 matInfo;

void main()
{
    albedo = vec4(0.5);
    normal = vec4(0.0, 0.0, 1.0, 0.0);
    matInfo = vec4(0.5);
}
