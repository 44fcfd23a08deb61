#version 410 core
// Prefiltered specular cube map: level L holds the split-sum GGX lobe of roughness L / 4 around
// each direction (n = v = R); level 0 is the environment itself, level 4 (alpha = 1, where the
// GGX weight is the cosine weight) the cosine lobe, which is also the irradiance.
//
// Three of the precompute's steps draw with it, each a full-screen draw into a 2D target, naming
// its "method" (the copies and magnifications into the maps are cubecopy.frag and magnify.frag):
//  - gather: a light list, "gatherSize"^2 texels a face (GATHER_SIZE, NEAR_GATHER_SIZE), each the
//    environment's light over its part of the sphere (radiance times solid angle, exact per
//    source texel) and where that light comes from (its brightness-weighted mean direction); at
//    FINE_GATHER_SIZE only the same of the brightest cells' light above the threshold is kept
//    (outputs 2 and 3);
//  - wide: levels 2, 3 and 4 (and so the irradiance) by summing the whole light list, each entry
//    at its own direction, so a sun of any size lands where it is; into three partial atlases
//    (output 0 level 3's lobe, output 1 the cosine lobe, output 2 level 2's), WIDE_COPIES of them
//    side by side, each summing every WIDE_COPIES-th entry: a draw gets one thread per 64 x 64
//    tile, and one small atlas has few;
//  - lobe: level 1's lobe into its atlas (the lobe is smooth over several of level 1's texels):
//    taps on the smooth sky (cubecopy.frag) plus the light of the brightest cells, summed exactly
//    from the fine light list's share of it.
//
// The atlas is a 2D target holding the six faces side by side (blocks, each with a one-texel
// border of directions just past the face, in one strip; include/cubeface.glsl). A draw runs on
// one thread per 64 x 64 tile on llvmpipe, so six separate 128^2 faces use 4 threads each and 64^2
// faces one; the atlas gives the expensive steps ten or more threads in one draw.
//
// One code path for the methods, which differ only in loop counts: uniform, and nearly free when
// zero. The counts come from per-level tables or uniforms, never constants: a loop whose bound
// the compiler knows gets unrolled, and the unrolled taps then run, masked off, for every method.

#include "include/skylight_layout.glsl"
#include "include/cubeface.glsl"
#include "include/sampling.glsl"
#include "include/brightcells.glsl"

uniform samplerCube environmentMap; // the step's source
uniform sampler2D lightEnergy;    // light list: radiance times solid angle (rgb), solid angle (a)
uniform sampler2D lightDirection; // light list: mean direction of the light
uniform int atlasFaceSize;
uniform int atlasCopies;
uniform int atlasSlices;
uniform float roughness;
uniform int method;
// Of the light list: the environment level it reads; the light list's rows the wide lobes sum
// (GATHER_SIZE for that step, else 0).
uniform float sourceLevel;
uniform int gatherSize;
uniform int lightListRows;
uniform sampler2D nearEnergy;    // the same at NEAR_GATHER_SIZE^2 cells a face,
uniform sampler2D nearDirection; // NEAR_GATHER_SIZE / GATHER_SIZE per coarse cell and axis
// Of both lists: each cell's centroid, where its solid angle is (its light's direction is where
// its light is: on a sky brighter above than below the two differ).
uniform sampler2D lightCentre;
uniform sampler2D nearCentre;
// The brightest cells (include/brightcells.glsl) and their light above the threshold, per fine
// light-list cell; BRIGHT_CELLS where a step reads or writes them, else 0.
uniform sampler2D brightCells;
uniform sampler2D excessEnergy;
uniform sampler2D excessDirection;
uniform int brightCellCount;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 cosineColor;
layout(location = 2) out vec4 level2Color;
layout(location = 3) out vec4 excessColor;

// Level 1's lobe: taps and a lod bias. With the bright cells' light summed apart the taps read
// the smooth sky at their cells' own level, which keeps a sharp horizon sharp (+0.5 had a horizon
// 11% off). Fitted with the bright cells' threshold on the family of seed 17
// (tests/renderer/SkyLightFamilyTest.cpp), checked on seed 1713.
const int kLobeTaps[5] = int[5](0, 144, 0, 0, 0);
const float kLobeLodBias = 0.0;

// A sum of directions' unit direction. The sums weigh directions by light, which a user's float
// environment may hold up to the float range: their squares would overflow normalize() from
// about 1e19 on, and a cell whose direction came out NaN lost its light and the sky's around it.
vec3 meanDirection(vec3 sum)
{
    float largest = max(abs(sum.x), max(abs(sum.y), abs(sum.z)));
    return normalize(largest > 1e18 ? sum / largest : sum);
}

// The light over one light-list texel: `children` x `children` texels of the environment's level
// `level`, each at its centre with its exact solid angle. With `takeApart`, the part of the light
// of a bright cell's texels above the threshold too, which cubecopy.frag leaves out of the smooth sky.
void gatherLight(vec2 fragCoord, int listSize, int children, float level, bool takeApart)
{
    vec2 cell = floor(fragCoord);
    float faceIndex = floor(cell.x / float(listSize));
    int face = int(faceIndex);
    vec2 corner = vec2(cell.x - faceIndex * float(listSize), cell.y) / float(listSize) * 2.0 - 1.0;
    float step = 2.0 / float(listSize * children);
    vec3 energy = vec3(0.0);
    float solidAngle = 0.0;
    vec3 towards = vec3(0.0);
    vec3 excess = vec3(0.0), excessTowards = vec3(0.0), middle = vec3(0.0);
    ivec2 coarse = ivec2(cell) / max(listSize / GATHER_SIZE, 1);
    bool bright = takeApart && isBrightCell(brightCells, coarse);
    float threshold = brightThreshold(brightCells);
    for (int b = 0; b < children; ++b) {
        float t0 = corner.y + float(b) * step;
        for (int a = 0; a < children; ++a) {
            float s0 = corner.x + float(a) * step;
            float omega = faceArea(s0, t0, s0 + step, t0 + step);
            vec3 d = normalize(cubeFaceDirection(face, s0 + 0.5 * step, t0 + 0.5 * step));
            vec3 radiance = textureLod(environmentMap, d, level).rgb;
            energy += radiance * omega;
            solidAngle += omega;
            // Brightness-weighted; the small constant places a black cell at its centre.
            towards += d * (omega * (dot(radiance, kLuminance) + 1e-6));
            middle += d * omega;
            vec3 apart = radiance * (1.0 - keptShare(radiance, bright, threshold));
            excess += apart * omega;
            excessTowards += d * (omega * (dot(apart, kLuminance) + 1e-6));
        }
    }
    fragColor = vec4(energy, solidAngle);
    cosineColor = vec4(meanDirection(towards), 0.0);
    // Where its solid angle is, whatever the sky: where the wide lobes weigh the solid angle they
    // divide by (the fine list writes its excess there instead).
    level2Color = takeApart ? vec4(excess, 0.0) : vec4(normalize(middle), 0.0);
    excessColor = vec4(meanDirection(excessTowards), 0.0);
}

// Normalised GGX D(h) n.l for n = v of the l at NoL, alpha^2 = a2.
float lobeWeight(float NoL, float a2)
{
    float cos2 = 0.5 + 0.5 * NoL;
    float den = cos2 * (a2 - 1.0) + 1.0;
    return a2 / (kPi * den * den) * NoL;
}

// Levels 2, 3 and 4 at n from every `copies`-th coarse light-list entry from `first`: the
// weighted light (rgb) and the weighted solid angle (a), which the magnification divides by, so
// that a constant sky comes out as itself. Level 2's lobe is narrow enough that a coarse cell's
// spread of light matters within kLevel2Near of n: there it sums the cell's entries of the near
// list (2 x 2 of them) instead. The near list at 32^2 a face was chosen on the family of seed 17
// (tests/renderer/SkyLightFamilyTest.cpp) against the 64^2 list it replaced, which cost twice the
// coarse sum: level 2 within 0.05% RMS of it; checked on seed 1713.
void sumWideLobes(vec3 n, int rows, int first, int copies)
{
    const float kLevel2Near = 0.9063; // cos 25 degrees
    float a2 = pow(0.5, 4.0), a3 = pow(0.75, 4.0);
    int ratio = NEAR_GATHER_SIZE / GATHER_SIZE;
    vec4 level2 = vec4(0.0), level3 = vec4(0.0), cosine = vec4(0.0);
    for (int y = 0; y < rows; ++y) {
        for (int x = first; x < 6 * GATHER_SIZE; x += copies) {
            vec4 light = texelFetch(lightEnergy, ivec2(x, y), 0);
            vec3 l = texelFetch(lightDirection, ivec2(x, y), 0).xyz;
            vec3 c = texelFetch(lightCentre, ivec2(x, y), 0).xyz;
            float NoL = max(dot(n, l), 0.0), NoC = max(dot(n, c), 0.0);
            level3 += vec4(light.rgb * lobeWeight(NoL, a3), light.a * lobeWeight(NoC, a3));
            cosine += vec4(light.rgb * NoL, light.a * NoC);
            bool near = NoL > kLevel2Near;
            level2 += near ? vec4(0.0) : vec4(light.rgb * lobeWeight(NoL, a2), light.a * lobeWeight(NoC, a2));
            // A per-fragment count, so that the loop runs only where some fragment is near.
            int parts = near ? ratio : 0;
            ivec2 corner = ivec2(x, y) * ratio;
            for (int b = 0; b < parts; ++b) {
                for (int a = 0; a < parts; ++a) {
                    vec4 e = texelFetch(nearEnergy, corner + ivec2(a, b), 0);
                    vec3 d = texelFetch(nearDirection, corner + ivec2(a, b), 0).xyz;
                    vec3 centre = texelFetch(nearCentre, corner + ivec2(a, b), 0).xyz;
                    level2 += vec4(e.rgb * lobeWeight(max(dot(n, d), 0.0), a2),
                                   e.a * lobeWeight(max(dot(n, centre), 0.0), a2));
                }
            }
        }
    }
    fragColor = level3;
    cosineColor = cosine;
    level2Color = level2;
}

// The bright cells' light above the threshold weighted by the lobe of alpha^2 a2 at n: the same
// integral as fibonacciGgxIntegrals' rgb.
vec3 brightLight(vec3 n, float a2, int cells)
{
    const int ratio = FINE_GATHER_SIZE / GATHER_SIZE;
    vec3 sum = vec3(0.0);
    for (int k = 0; k < cells; ++k) {
        float index = texelFetch(brightCells, ivec2(k / 4, 0), 0)[k % 4];
        // An empty place (-1) reads cell 0 with no weight.
        float used = index >= 0.0 ? 1.0 : 0.0;
        index = max(index, 0.0);
        float row = floor(index / float(6 * GATHER_SIZE));
        ivec2 corner = ivec2(index - row * float(6 * GATHER_SIZE), row) * ratio;
        for (int b = 0; b < ratio; ++b) {
            for (int a = 0; a < ratio; ++a) {
                vec3 e = texelFetch(excessEnergy, corner + ivec2(a, b), 0).rgb;
                vec3 d = texelFetch(excessDirection, corner + ivec2(a, b), 0).xyz;
                sum += used * e * lobeWeight(max(dot(n, d), 0.0), a2);
            }
        }
    }
    return sum;
}

void main()
{
    int level = clamp(int(roughness * 4.0 + 0.5), 0, 4);
    int copy;
    vec3 n = atlasDirection(gl_FragCoord.xy, atlasFaceSize, atlasSlices, copy);

    float alpha = roughness * roughness;
    vec4 lobe = fibonacciGgxIntegrals(environmentMap, n, alpha, method == PREFILTER_LOBE ? kLobeTaps[level] : 0,
                                      kLobeLodBias);
    lobe.rgb += brightLight(n, alpha * alpha, method == PREFILTER_LOBE ? brightCellCount : 0);
    fragColor = vec4(lobe.rgb / lobe.a, 1.0);
    cosineColor = vec4(0.0);
    level2Color = vec4(0.0);
    excessColor = vec4(0.0);
    // The light list and the wide lobes write their outputs; their loops run for their own method only.
    if (method == PREFILTER_GATHER) {
        int children = max(1, (textureSize(environmentMap, 0).x >> int(sourceLevel)) / gatherSize);
        gatherLight(gl_FragCoord.xy, gatherSize, children, sourceLevel, brightCellCount > 0);
    }
    if (method == PREFILTER_WIDE)
        sumWideLobes(n, lightListRows, copy, atlasCopies);
}
