#version 410 core
// Geometry pass, every mesh: world-space normal frame for the fragment shaders.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec3 tangent;
layout(location = 4) in vec3 bitangent;

uniform mat4 proj;
uniform mat4 view;
uniform mat4 model;

out VertexData {
    vec2 uv;
    vec3 normal;
    vec3 tangent;
    vec3 bitangent;
} vertexOut;

void main()
{
    mat3 m = mat3(model);
    // Cofactor matrix: the inverse transpose up to a positive factor, without an inverse per vertex.
    mat3 normalMatrix = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    // It is det(m) times the inverse transpose: a mirroring node transform (a model's negative
    // scale) would turn the normals inward.
    if (dot(m[0], normalMatrix[0]) < 0.0)
        normalMatrix = -normalMatrix;
    vertexOut.uv = uv;
    vertexOut.normal = normalMatrix * normal;
    vertexOut.tangent = m * tangent;
    vertexOut.bitangent = m * bitangent;
    gl_Position = proj * view * model * vec4(position, 1.0);
}
