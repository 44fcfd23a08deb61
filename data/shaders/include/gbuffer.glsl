// G-buffer and light-buffer layout: the one place that fixes channel positions (docs/gbuffer.md).

const float kMinRoughness = 0.03;
const float kDielectricF0 = 0.04;

struct Surface {
    vec3 baseColor;
    vec3 normal;      // world space, unit length
    float roughness;  // perceptual; GGX alpha = roughness^2
    float metallic;
    float occlusion;  // 1 = unoccluded
};

// Geometry pass: the three colour outputs.
void encodeGBuffer(Surface s, out vec4 albedoOut, out vec4 normalOut, out vec4 matInfoOut)
{
    albedoOut = vec4(clamp(s.baseColor, 0.0, 1.0), 1.0);
    normalOut = vec4(normalize(s.normal), 0.0);
    matInfoOut = vec4(clamp(s.roughness, 0.0, 1.0), clamp(s.metallic, 0.0, 1.0),
                      clamp(s.occlusion, 0.0, 1.0), 0.0);
}

Surface decodeGBuffer(vec4 albedo, vec4 normal, vec4 matInfo)
{
    Surface s;
    s.baseColor = albedo.rgb;
    s.normal = normalize(normal.xyz);
    s.roughness = max(matInfo.r, kMinRoughness);
    s.metallic = matInfo.g;
    s.occlusion = matInfo.b;
    return s;
}

// World position of a texel from the depth buffer value and the inverse view-projection matrix.
vec3 worldPositionFromDepth(vec2 uv, float depth, mat4 invViewProj)
{
    vec4 p = invViewProj * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}

vec3 specularF0(Surface s)
{
    return mix(vec3(kDielectricF0), s.baseColor, s.metallic);
}
