#version 410 core
// Geometry pass, constant material: one base colour, roughness and metallic per object.

#include "include/gbuffer.glsl"

in VertexData {
    vec2 uv;
    vec3 normal;
    vec3 tangent;
    vec3 bitangent;
} vertexIn;

uniform vec3 albedoColor;
uniform float roughness;
uniform float metallic;

layout(location = 0) out vec4 albedoOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 matInfoOut;

void main()
{
    Surface s;
    s.baseColor = albedoColor;
    s.normal = normalize(vertexIn.normal);
    s.roughness = roughness;
    s.metallic = metallic;
    s.occlusion = 1.0;
    encodeGBuffer(s, albedoOut, normalOut, matInfoOut);
}
