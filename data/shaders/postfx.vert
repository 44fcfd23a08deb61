#version 410 core
// One triangle that covers the viewport, made from the vertex index alone (no attributes):
// (-1, -1), (3, -1), (-1, 3), counter-clockwise on screen, at depth 0.5 so it passes GL_LESS
// against targets cleared to 1.0. uv is 0..1 across the viewport, so at a fragment it is the
// target texel's centre.

out vec2 uv;

void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    uv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
