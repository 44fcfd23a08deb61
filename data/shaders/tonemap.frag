#version 410 core
// HDR to display: exposure, Khronos PBR Neutral tone mapping, exact sRGB encoding.
// The widget's framebuffer is not sRGB, so the encoding is done here, and the dither before the
// 8-bit target (docs/post-processing.md).

#include "include/dither.glsl"
#include "include/srgb.glsl"

uniform sampler2D colorTex;
// One quantisation step of the target written.
uniform float ditherStep;

layout(location = 0) out vec4 fragColor;
// The colour before the encoding, which a resting view's running mean averages (docs/post-processing.md).
layout(location = 1) out vec4 displayLinear;

// Scales scene radiance before the curve: Renderer::kExposure.
uniform float exposure;

// Khronos PBR Neutral (Khronos Group, "PBR Neutral tone mapping", 2024): colours up to 0.76 pass
// unchanged, so base colours on a white-furnace-lit surface show as authored; highlights compress
// towards white with a little desaturation.
vec3 pbrNeutral(vec3 color)
{
    const float startCompression = 0.8 - 0.04;
    const float desaturation = 0.15;

    float x = min(color.r, min(color.g, color.b));
    float offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
    color -= offset;

    float peak = max(color.r, max(color.g, color.b));
    if (peak < startCompression)
        return color;

    const float d = 1.0 - startCompression;
    float newPeak = 1.0 - d * d / (peak + d - startCompression);
    color *= newPeak / peak;

    float g = 1.0 - 1.0 / (desaturation * (peak - newPeak) + 1.0);
    return mix(color, vec3(newPeak), g);
}

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 hdr = texelFetch(colorTex, texel, 0).rgb;
    vec3 mapped = pbrNeutral(max(hdr, vec3(0.0)) * exposure);
    fragColor = vec4(dither(encodeSrgb(mapped), gl_FragCoord.xy, ditherStep), 1.0);
    displayLinear = vec4(mapped, 1.0);
}
