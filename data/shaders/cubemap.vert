#version 410 core
// Cube-face capture: the unit cube around the eye; the fragment stage gets the direction. With
// "fullScreen" set it draws one clockwise triangle over the viewport instead (the eye-inside
// captures cull front faces), for passes whose fragments find their direction themselves.

layout(location = 0) in vec3 position;

uniform mat4 projection;
uniform mat4 view;
uniform bool fullScreen;

out vec3 localPos;

void main()
{
    localPos = position;
    gl_Position = projection * view * vec4(position, 1.0);
    if (fullScreen) {
        vec2 corner = vec2(gl_VertexID & 2, (gl_VertexID << 1) & 2);
        gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    }
}
