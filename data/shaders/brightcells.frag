#version 410 core
// Finds the light list's BRIGHT_CELLS brightest cells by mean luminance, of those brighter than
// kBrightOfMean times the sky's mean luminance (a sky without bright spots has none, and comes
// back as itself), and the threshold above which their light is taken apart
// (include/brightcells.glsl), kThresholdOfMean times the mean. Every fragment of the small target
// sums the whole list and writes its own texel; an empty place of the table holds -1.

#include "include/skylight_layout.glsl"
#include "include/brightcells.glsl"

uniform sampler2D lightEnergy; // radiance times solid angle (rgb), solid angle (a)
uniform int lightListRows;     // GATHER_SIZE; a uniform, so that the loop is not unrolled

out vec4 fragColor;

// With the count of cells and level 1's lod bias, fitted on the family of seed 17
// (tests/renderer/SkyLightFamilyTest.cpp) and checked on seed 1713.
const float kBrightOfMean = 2.0;
const float kThresholdOfMean = 0.5;

void main()
{
    float best[BRIGHT_CELLS];
    float index[BRIGHT_CELLS];
    for (int k = 0; k < BRIGHT_CELLS; ++k) {
        best[k] = -1.0;
        index[k] = -1.0;
    }
    float luminance = 0.0, solidAngle = 0.0;
    for (int y = 0; y < lightListRows; ++y) {
        for (int x = 0; x < 6 * GATHER_SIZE; ++x) {
            vec4 light = texelFetch(lightEnergy, ivec2(x, y), 0);
            float cellLuminance = dot(light.rgb, kLuminance);
            luminance += cellLuminance;
            solidAngle += light.a;
            float value = cellLuminance / light.a;
            float at = float(x + y * 6 * GATHER_SIZE);
            // Insertion into the sorted table, brightest first.
            for (int k = 0; k < BRIGHT_CELLS; ++k) {
                if (value > best[k]) {
                    float v = best[k], i = index[k];
                    best[k] = value;
                    index[k] = at;
                    value = v;
                    at = i;
                }
            }
        }
    }
    float mean = luminance / solidAngle;
    for (int k = 0; k < BRIGHT_CELLS; ++k)
        index[k] = best[k] > kBrightOfMean * mean ? index[k] : -1.0;
    int texel = int(gl_FragCoord.x);
    fragColor = vec4(kThresholdOfMean * mean, 0.0, 0.0, 0.0);
    for (int k = 0; k < BRIGHT_CELLS / 4; ++k)
        if (texel == k)
            fragColor = vec4(index[4 * k], index[4 * k + 1], index[4 * k + 2], index[4 * k + 3]);
}
