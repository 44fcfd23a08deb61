#version 410 core
// Geometry pass, textured material: albedo (sRGB), tangent-space normal map (+Y along the mesh's
// bitangent) and composite map (r occlusion, g roughness, b metallic), see docs/gbuffer.md.

#include "include/gbuffer.glsl"
#include "include/tangent_frame.glsl"

in VertexData {
    vec2 uv;
    vec3 normal;
    vec3 tangent;
    vec3 bitangent;
} vertexIn;

uniform sampler2D albedoMap;
uniform sampler2D normalMap;
uniform sampler2D compositeMap;

layout(location = 0) out vec4 albedoOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 matInfoOut;

void main()
{
    vec3 n = normalize(vertexIn.normal);
    vec3 mapped = texture(normalMap, vertexIn.uv).rgb * 2.0 - 1.0;
    vec4 orm = texture(compositeMap, vertexIn.uv);

    Surface s;
    s.baseColor = texture(albedoMap, vertexIn.uv).rgb;
    s.normal = normalize(tangentFrame(n, vertexIn.tangent, vertexIn.bitangent) * mapped);
    s.roughness = orm.g;
    s.metallic = orm.b;
    s.occlusion = orm.r;
    encodeGBuffer(s, albedoOut, normalOut, matInfoOut);
}
