#version 410 core
// Sky light: image-based diffuse and specular light of the G-buffer's surfaces, added to the
// light buffer (docs/gbuffer.md): output 0 diffuse light before the base colour, output 1
// specular radiance. Pixels without geometry (depth 1.0) add zeros.

#include "include/gbuffer.glsl"
#include "include/brdf.glsl"

in vec2 uv;

uniform sampler2D aldebo;
uniform sampler2D normal;
uniform sampler2D matInfo;
uniform sampler2D depth;
uniform sampler2D BRDFTexture;
uniform samplerCube prefilterCubemap;
uniform samplerCube irradianceCubemap;
uniform mat4 invViewProj;
uniform vec3 camPos;

layout(location = 0) out vec4 diffuseLight;
layout(location = 1) out vec4 specularLight;

// prefilterCubemap level L holds roughness L / 4; levels above 4 hold nothing.
const float kPrefilterLevels = 4.0;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float z = texelFetch(depth, texel, 0).r;
    if (z >= 1.0) {
        // No geometry: nothing to add (the sky box covers these pixels later).
        diffuseLight = vec4(0.0);
        specularLight = vec4(0.0);
        return;
    }

    vec4 info = texelFetch(matInfo, texel, 0);
    Surface s = decodeGBuffer(texelFetch(aldebo, texel, 0), texelFetch(normal, texel, 0), info);
    s.roughness = skyLightRoughness(info);
    vec3 position = worldPositionFromDepth(uv, z, invViewProj);
    vec3 v = normalize(camPos - position);
    vec3 n = s.normal;
    // Normals facing away from the eye (interpolation, normal maps) still get a sensible lobe.
    float NoV = clamp(dot(n, v), 1e-4, 1.0);
    vec3 r = specularDominantDirection(n, reflect(-v, n), s.roughness * s.roughness);

    vec2 brdfTerms = texture(BRDFTexture, vec2(NoV, s.roughness)).rg;
    vec3 radiance = textureLod(prefilterCubemap, r, s.roughness * kPrefilterLevels).rgb;
    vec3 irradiance = texture(irradianceCubemap, n).rgb;

    MaterialLobes lobes = materialLobes(s.baseColor, s.metallic, kDielectricF0, brdfTerms);
    vec3 specular = lobes.specular.single * radiance + lobes.specular.multiple * irradiance;
    vec3 diffuse = lobes.diffuse * irradiance;

    diffuseLight = vec4(max(diffuse * s.occlusion, vec3(0.0)), 1.0);
    specularLight = vec4(max(specular * s.occlusion, vec3(0.0)), 1.0);
}
