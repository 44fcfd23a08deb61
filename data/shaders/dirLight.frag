#version 410 core
// Directional light: Lambert diffuse and GGX specular of the G-buffer's surfaces into the light
// buffer (docs/gbuffer.md): output 0 diffuse light before the base colour, output 1 specular.
// The material's lobes and energy compensation are the sky light's (include/brdf.glsl), per
// direction: what the sky light sums over its sky, a sun gives from one direction.

#include "include/gbuffer.glsl"
#include "include/brdf.glsl"

in vec2 uv;

uniform sampler2D normal;
uniform sampler2D matInfo;
uniform sampler2D depth;
uniform sampler2D albedo;
uniform sampler2D BRDFTexture;
uniform vec3 lightDir;       // direction the light travels; need not be unit length
uniform vec3 lightColor;
uniform float lightIntensity; // irradiance at normal incidence
uniform vec3 camPos;
uniform mat4 invViewProj;

layout(location = 0) out vec4 diffuseLight;
layout(location = 1) out vec4 specularLight;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float z = texelFetch(depth, texel, 0).r;
    if (z >= 1.0) {
        // No geometry: nothing is lit (the sky box covers these pixels later).
        diffuseLight = vec4(0.0);
        specularLight = vec4(0.0);
        return;
    }

    vec4 info = texelFetch(matInfo, texel, 0);
    Surface s = decodeGBuffer(texelFetch(albedo, texel, 0), texelFetch(normal, texel, 0), info);
    float alpha = s.roughness * s.roughness;

    vec3 position = worldPositionFromDepth(uv, z, invViewProj);
    vec3 v = normalize(camPos - position);
    vec3 l = -normalize(lightDir);
    vec3 h = normalize(v + l);
    vec3 n = s.normal;
    float NoL = clamp(dot(n, l), 0.0, 1.0);
    float NoV = clamp(dot(n, v), 1e-4, 1.0);
    float NoH = clamp(dot(n, h), 0.0, 1.0);
    float VoH = clamp(dot(v, h), 0.0, 1.0);

    vec3 irradiance = lightColor * lightIntensity * NoL;
    float w = schlickWeight(VoH);
    vec3 lobe = irradiance * distributionGgx(NoH, alpha) * visibilitySmithGgxCorrelated(NoV, NoL, alpha);
    float dielectricFresnel = kDielectricF0 + (1.0 - kDielectricF0) * w;
    // The multiple-scattering lobe and the diffuse lobe are spread evenly over the directions of
    // light (as the sky light's irradiance terms are), so their share of this light is 1 / pi.
    MaterialLobes lobes = materialLobes(s.baseColor, s.metallic, kDielectricF0,
                                        texture(BRDFTexture, vec2(NoV, s.roughness)).rg);
    vec3 cosineLobe = irradiance / kPi;

    // Output 0 is multiplied by the base colour in the combine pass. Schlick's Fresnel of the metal
    // is F0 (1 - w) + w with F0 its base colour, so its F0 (1 - w) part goes there and the grazing
    // part w to output 1.
    vec3 scaledByBaseColor = lobes.diffuse * cosineLobe + s.metallic * lobe * (1.0 - w);
    vec3 specular = lobe * mix(dielectricFresnel, w, s.metallic) + lobes.specular.multiple * cosineLobe;

    diffuseLight = vec4(max(scaledByBaseColor, vec3(0.0)), 1.0);
    specularLight = vec4(max(specular, vec3(0.0)), 1.0);
}
