#version 410 core
// Benchmark floor: the geometry pass's vertex work without its shading.

layout(location = 0) in vec3 position;

uniform mat4 proj;
uniform mat4 view;
uniform mat4 model;

void main()
{
    gl_Position = proj * view * model * vec4(position, 1.0);
}
