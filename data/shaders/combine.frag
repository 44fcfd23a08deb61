#version 410 core
// Merges the G-buffer and the light buffer into the HDR target (docs/gbuffer.md).

uniform sampler2D albedo;
uniform sampler2D normal;
uniform sampler2D matInfo;
uniform sampler2D depth;
uniform sampler2D diffuseLight;
uniform sampler2D specularLight;

out vec4 fragColor;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 baseColor = texelFetch(albedo, texel, 0).rgb;
    vec3 diffuse = texelFetch(diffuseLight, texel, 0).rgb;
    vec3 specular = texelFetch(specularLight, texel, 0).rgb;
    // Background texels hold zeros everywhere; the sky box covers them later.
    fragColor = vec4(baseColor * diffuse + specular, 1.0);
}
