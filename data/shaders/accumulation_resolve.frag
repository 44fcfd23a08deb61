#version 410 core
// A resting view's running mean of display-linear samples (the tone map's second output) to the
// display: the encoding and the dither a single frame gets in the tone map (docs/post-processing.md).

#include "include/dither.glsl"
#include "include/srgb.glsl"

uniform sampler2D mean;
// One quantisation step of the target written.
uniform float ditherStep;

out vec4 fragColor;

void main()
{
    vec3 linear = texelFetch(mean, ivec2(gl_FragCoord.xy), 0).rgb;
    fragColor = vec4(dither(encodeSrgb(linear), gl_FragCoord.xy, ditherStep), 1.0);
}
