#version 410 core
// Copies level "sourceLevel" of a cube map into the six faces of a level (cubelayers.vert), each
// texel read at its centre: prefilter level 0, and the smooth sky's mips, each from the level
// before, read at the corner its four texels share (their mean). With "takeApart", the smooth sky
// itself: the environment at the light lists' source level, SMOOTH_SKY_SIZE^2 a face, without the
// light of the brightest cells above the threshold (include/brightcells.glsl), what level 1's
// lobe taps read. Its texels are the fine light list's children, so the parts add up to the sky.

#include "include/skylight_layout.glsl"
#include "include/cubeface.glsl"
#include "include/brightcells.glsl"

flat in int face; // cubelayers.vert

uniform samplerCube environmentMap;
uniform int faceSize; // of the level drawn
uniform sampler2D brightCells;
uniform float sourceLevel;
uniform bool takeApart;

out vec4 fragColor;

void main()
{
    vec2 st = gl_FragCoord.xy / float(faceSize) * 2.0 - 1.0;
    vec3 radiance = textureLod(environmentMap, cubeFaceDirection(face, st.x, st.y), sourceLevel).rgb;
    if (!takeApart) {
        fragColor = vec4(radiance, 1.0);
        return;
    }
    ivec2 cell = ivec2(gl_FragCoord.xy) / (SMOOTH_SKY_SIZE / GATHER_SIZE) + ivec2(face * GATHER_SIZE, 0);
    bool bright = isBrightCell(brightCells, cell);
    fragColor = vec4(radiance * keptShare(radiance, bright, brightThreshold(brightCells)), 1.0);
}
