#version 410 core
// Where FXAA may filter: every pixel at or above its edge threshold is kept (the caller writes the
// output's depth there, not its colour), the others are discarded. On llvmpipe a discard does not
// spare the rest of a shader, but a failed depth test spares a whole group of pixels the filter that
// follows, tested against this mark (docs/post-processing.md).

#include "include/fxaa_edge.glsl"

out vec4 fragColor;

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(colorTex, 0) - 1;
    if (belowEdgeThreshold(luma(texelFetch(colorTex, pixel, 0).rgb), crossLumas(pixel, last)))
        discard;
    fragColor = vec4(0.0);
}
