#version 410 core
// Cube-face capture: the unit cube around the eye; the fragment stage gets the direction and,
// when asked, the environment's spherical-harmonics coefficients. They are the same for every
// fragment, so the 36 vertices of a face compute them instead of the thousands of fragments.

#include "include/sh.glsl"

layout(location = 0) in vec3 position;

uniform mat4 projection;
uniform mat4 view;
uniform samplerCube environmentMap;
uniform bool projectEnvironment;

out vec3 localPos;
flat out vec3 shCoefficients[9];

void main()
{
    localPos = position;
    gl_Position = projection * view * vec4(position, 1.0);
    projectSh(environmentMap, projectEnvironment, shCoefficients);
}
