#version 410 core
#extension GL_ARB_shader_viewport_layer_array : enable
// One clockwise triangle over the viewport per instance, into layer (cube face) gl_InstanceID of
// a layered target: all six faces of a cube-map level in one draw, where each draw costs llvmpipe
// about as much as a small face's fragments. A context without the extension draws the faces one
// by one, each into its own attachment, with the face in "faceBase" and a single instance.

uniform int faceBase;

flat out int face;

void main()
{
    vec2 corner = vec2(gl_VertexID & 2, (gl_VertexID << 1) & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
#ifdef GL_ARB_shader_viewport_layer_array
    gl_Layer = gl_InstanceID;
#endif
    face = faceBase + gl_InstanceID;
}
