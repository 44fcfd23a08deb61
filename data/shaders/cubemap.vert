#version 410 core
// Cube-face capture: the unit cube around the eye; the fragment stage gets the direction.

layout(location = 0) in vec3 position;

uniform mat4 projection;
uniform mat4 view;

out vec3 localPos;

void main()
{
    localPos = position;
    gl_Position = projection * view * vec4(position, 1.0);
}
