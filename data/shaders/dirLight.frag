#version 410 core
// Directional light: Lambert diffuse and GGX specular of the G-buffer's surfaces into the light
// buffer (docs/gbuffer.md): output 0 diffuse light before the base colour, output 1 specular.

#include "include/gbuffer.glsl"
#include "include/brdf.glsl"

in vec2 uv;

uniform sampler2D normal;
uniform sampler2D matInfo;
uniform sampler2D depth;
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

    // The base colour is not bound in this pass. Schlick's Fresnel of a metal is
    // F0 (1 - w) + w with F0 its base colour, so the F0 (1 - w) part goes to output 0, which the
    // combine pass multiplies by the base colour, and only the grazing part w to output 1.
    vec4 info = texelFetch(matInfo, texel, 0);
    vec3 n = normalize(texelFetch(normal, texel, 0).xyz);
    float roughness = max(info.r, kMinRoughness);
    float metallic = info.g;
    float alpha = roughness * roughness;

    vec3 position = worldPositionFromDepth(uv, z, invViewProj);
    vec3 v = normalize(camPos - position);
    vec3 l = -normalize(lightDir);
    vec3 h = normalize(v + l);
    float NoL = clamp(dot(n, l), 0.0, 1.0);
    float NoV = clamp(dot(n, v), 1e-4, 1.0);
    float NoH = clamp(dot(n, h), 0.0, 1.0);
    float VoH = clamp(dot(v, h), 0.0, 1.0);

    vec3 irradiance = lightColor * lightIntensity * NoL;
    float w = schlickWeight(VoH);
    vec3 lobe = irradiance * distributionGgx(NoH, alpha) * visibilitySmithGgxCorrelated(NoV, NoL, alpha);
    float dielectricFresnel = kDielectricF0 + (1.0 - kDielectricF0) * w;

    // Lambert takes what the dielectric's specular reflection leaves.
    vec3 diffuse = irradiance * (1.0 - dielectricFresnel) / kPi;
    vec3 scaledByBaseColor = mix(diffuse, lobe * (1.0 - w), metallic);
    vec3 specular = lobe * mix(dielectricFresnel, w, metallic);

    diffuseLight = vec4(max(scaledByBaseColor, vec3(0.0)), 1.0);
    specularLight = vec4(max(specular, vec3(0.0)), 1.0);
}
