// G-buffer and light-buffer layout: the one place that fixes channel positions (docs/gbuffer.md).
#ifndef VANTOREL_GBUFFER_GLSL
#define VANTOREL_GBUFFER_GLSL

// Perceptual roughness floor: keeps GGX's peak 1 / (4 pi r^4) near 1900, well inside the
// light targets' floats (docs/gbuffer.md).
const float kMinRoughness = 0.08;
const float kDielectricF0 = 0.04;

struct Surface {
    vec3 baseColor;
    vec3 normal;      // world space, unit length
    float roughness;  // perceptual; GGX alpha = roughness^2
    float metallic;
    float occlusion;  // 1 = unoccluded
};

// Geometric specular anti-aliasing: the spread of the normal within the pixel widens the GGX
// lobe, alpha^2 += min(2 sigma^2 (|dn/dx|^2 + |dn/dy|^2), kappa) (Tokuyoshi and Kaplanyan 2019,
// "Improved Geometric Specular Antialiasing", after Kaplanyan, Hill, Patney and Lefohn 2016), with
// sigma^2 the pixel filter's variance in pixels^2. Each light has its own filter (docs/gbuffer.md):
// the directional light's sub-pixel peak, thousands of times the sky, needs a lobe about two
// pixels wide to hold still without a temporal filter behind it (twice the paper's 1 / (2 pi));
// the sky light's reflections only need the pixel's own box (1 / 12), and blur visibly with more.
const float kDirectionalLightFilter = 0.31830989;
const float kSkyLightFilter = 0.08333333;

// The share of the pixel's width one sample of the frame stands for: 1 for a frame on its own,
// 1/sqrt(N) for the samples of a resting view's mean of N, as the pixels of the view supersampled
// N times (Renderer::sampleFootprint): it sizes the specular widening.
uniform float sampleFootprint = 1.0;

// |dn/dx|^2 + |dn/dy|^2 over a sample's footprint. Needs derivatives: call it in uniform control
// flow of the geometry pass.
float normalSpread(vec3 n)
{
    vec3 dndx = dFdx(n), dndy = dFdy(n);
    return (dot(dndx, dndx) + dot(dndy, dndy)) * (sampleFootprint * sampleFootprint);
}

float pixelRoughness(float roughness, float spread, float filterVariance)
{
    const float kKappa = 0.18;
    float kernel = min(2.0 * filterVariance * spread, kKappa);
    float r = clamp(roughness, 0.0, 1.0);
    float alpha2 = min(r * r * r * r + kernel, 1.0);
    return max(sqrt(sqrt(alpha2)), kMinRoughness);
}

// Geometry pass: the three colour outputs. Stores the pixel's roughness for each light, not the
// material's.
void encodeGBuffer(Surface s, out vec4 albedoOut, out vec4 normalOut, out vec4 matInfoOut)
{
    vec3 n = normalize(s.normal);
    float spread = normalSpread(n);
    albedoOut = vec4(clamp(s.baseColor, 0.0, 1.0), 1.0);
    normalOut = vec4(n, 0.0);
    matInfoOut = vec4(pixelRoughness(s.roughness, spread, kDirectionalLightFilter), clamp(s.metallic, 0.0, 1.0),
                      clamp(s.occlusion, 0.0, 1.0), pixelRoughness(s.roughness, spread, kSkyLightFilter));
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

// The roughness the sky light shades with; decodeGBuffer gives the directional light's.
float skyLightRoughness(vec4 matInfo)
{
    return max(matInfo.a, kMinRoughness);
}

// World position of a texel from the depth buffer value and the inverse view-projection matrix.
vec3 worldPositionFromDepth(vec2 uv, float depth, mat4 invViewProj)
{
    vec4 p = invViewProj * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}

#endif
