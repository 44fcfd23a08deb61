// Geometry pass of a user's model (`--model`), the program's body: glTF 2.0 metallic-roughness,
// written into the channels the scene's materials write (docs/gbuffer.md; the mapping in
// docs/assets.md). Every texture a material lacks is a white texel, so factor x texture is the
// factor alone; without a normal texture normalScale is 0. geometry_model.frag includes it as it
// is, geometry_model_mask.frag with ALPHA_MASK defined: the variant that discards below
// alphaCutoff (alphaMode MASK), kept apart so that the others keep early depth testing.

#include "include/gbuffer.glsl"
#include "include/tangent_frame.glsl"

in VertexData {
    vec2 uv;
    vec3 normal;
    vec3 tangent;
    vec3 bitangent;
} vertexIn;

uniform sampler2D baseColorMap;         // sRGB
uniform sampler2D metallicRoughnessMap; // g roughness, b metallic
uniform sampler2D normalMap;            // tangent space, +Y along the bitangent
uniform sampler2D occlusionMap;         // r
uniform vec4 baseColorFactor;
uniform float metallicFactor;
uniform float roughnessFactor;
uniform float normalScale;
uniform float occlusionStrength;
#ifdef ALPHA_MASK
uniform float alphaCutoff;
#endif

layout(location = 0) out vec4 albedoOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 matInfoOut;

void main()
{
    vec4 baseColor = baseColorFactor * texture(baseColorMap, vertexIn.uv);
    vec3 mapped = (texture(normalMap, vertexIn.uv).rgb * 2.0 - 1.0) * vec3(normalScale, normalScale, 1.0);
    vec4 metallicRoughness = texture(metallicRoughnessMap, vertexIn.uv);
    float occlusion = texture(occlusionMap, vertexIn.uv).r;

    vec3 n = normalize(vertexIn.normal);
    vec3 normal = normalize(tangentFrame(n, vertexIn.tangent, vertexIn.bitangent) * mapped);
    Surface s;
    s.baseColor = baseColor.rgb;
    // A double-sided material's back faces: the same surface seen from behind.
    s.normal = gl_FrontFacing ? normal : -normal;
    s.roughness = roughnessFactor * metallicRoughness.g;
    s.metallic = metallicFactor * metallicRoughness.b;
    s.occlusion = 1.0 + occlusionStrength * (occlusion - 1.0);
    encodeGBuffer(s, albedoOut, normalOut, matInfoOut);
#ifdef ALPHA_MASK
    // After the G-buffer's derivatives, which need every pixel of the quad.
    if (baseColor.a < alphaCutoff)
        discard;
#endif
}
