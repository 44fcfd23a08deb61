// The light list's brightest cells, which level 1 takes apart from the rest of the sky: a small,
// very bright sun read through the lobe's taps on box mips lands up to a coarse texel off, so the
// light of these cells above a threshold is summed exactly, each fine cell at its own direction,
// and the taps read a sky without it (prefilter.frag, cubecopy.frag, brightcells.frag).
//
// The cells' table is a BRIGHT_CELLS / 4 + 1 by 1 texture: four cells a texel (as light-list
// x + y * 6 * GATHER_SIZE), then the threshold's luminance.
#ifndef VANTOREL_BRIGHTCELLS_GLSL
#define VANTOREL_BRIGHTCELLS_GLSL

#include "skylight_layout.glsl"

const vec3 kLuminance = vec3(0.2126, 0.7152, 0.0722);

// Luminance above which a bright cell's light is taken apart.
float brightThreshold(sampler2D cells)
{
    return texelFetch(cells, ivec2(BRIGHT_CELLS / 4, 0), 0).x;
}

bool isBrightCell(sampler2D cells, ivec2 listCell)
{
    float index = float(listCell.x + listCell.y * 6 * GATHER_SIZE);
    bool found = false;
    for (int k = 0; k < BRIGHT_CELLS / 4; ++k)
        found = found || any(equal(texelFetch(cells, ivec2(k, 0), 0), vec4(index)));
    return found;
}

// The share of a texel's radiance the smooth sky keeps.
float keptShare(vec3 radiance, bool bright, float threshold)
{
    float luminance = dot(radiance, kLuminance);
    return bright && luminance > threshold ? threshold / luminance : 1.0;
}

#endif
