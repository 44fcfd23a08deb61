#version 410 core
// Prefiltered specular cube map: level L holds the split-sum GGX lobe of roughness L / 4 around
// each direction (n = v = R); level 0 is the environment itself, level 4 (alpha = 1, where the
// GGX weight is the cosine weight) the cosine lobe.
//
// SkyLight draws the levels in steps, each naming its "method" and binding its source:
//  - mirror: level 0, one read of the environment;
//  - lobe: level 1's lobe from the environment, into the atlas at level 3's size (the lobe is
//    smooth over many of level 1's texels);
//  - magnify: level 1, a bilinear read of the atlas;
//  - kernel: levels 2 and 3 into the atlas, from the level before through a narrower GGX kernel
//    (level 2 reads the box mips of level 1, level 3 reads level 2). A small, very bright sun is
//    a point that the environment's box mips can only place to within a texel; after level 1 it
//    is a smooth spot of several texels, which few taps read without error;
//  - copy: levels 2 and 3 from the atlas, texel for texel;
//  - cosine: level 4 from the environment's spherical harmonics, which the vertex stage projects.
//
// The atlas is a 2D target holding the six faces side by side (3 x 2 blocks, each with a
// one-texel border of directions just past the face). A draw runs on one thread per 64 x 64 tile
// on llvmpipe, so six separate 128^2 faces use 4 threads each and 64^2 faces one; the atlas gives
// the expensive steps all threads in one draw.
//
// One code path for all methods, which differ only in loop counts: uniform, and nearly free when
// zero. The counts come from per-level tables, never constants: a loop whose bound the compiler
// knows gets unrolled, and the unrolled taps then run, masked off, for every method (on llvmpipe
// that tripled the cost of the mirror level).

#include "include/sampling.glsl"
#include "include/sh.glsl"

in vec3 localPos;
flat in vec3 shCoefficients[9];

uniform samplerCube environmentMap; // the step's source
uniform sampler2D atlas;
uniform int atlasFaceSize;
uniform float roughness;
uniform int method;

out vec4 fragColor;

const int kMirror = 0;
const int kLobe = 1;
const int kMagnify = 2;
const int kKernel = 3;
const int kCopy = 4;
const int kCosine = 5;

const int kAtlasBorder = 1;

// Face size of prefilterMap's level 0.
const float kBaseSize = 512.0;

// Level 1's lobe: taps and a lod bias (reading a little coarser than the cells keeps a small,
// very bright sun from showing as a brighter spot than its true lobe).
const int kLobeTaps[5] = int[5](0, 144, 0, 0, 0);
const float kLobeLodBias = 0.5;

// Levels 2 and 3: taps, and the alpha of the kernel that takes the level before to this one.
// GGX lobes do not compose exactly (the tails add like alphas, the cores like their squares);
// these alphas, 1.1 and 1.056 times the difference of the two levels' alphas, are fitted against
// the full convolution of a small sun, of a sharp horizon and of the scene's two skies.
const int kKernelTaps[5] = int[5](0, 0, 80, 24, 0);
const float kKernelAlpha[5] = float[5](0.0, 0.0, 0.20625, 0.33, 0.0);

// Block of each face in the atlas, in blocks. (Integer division is slow on a software rasteriser.)
const vec2 kAtlasBlocks[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(2.0, 0.0), vec2(0.0, 1.0),
                                     vec2(1.0, 1.0), vec2(2.0, 1.0));

float atlasBlock()
{
    return float(atlasFaceSize + 2 * kAtlasBorder);
}

// Lower-left corner of face texel (0, 0) in the atlas.
vec2 atlasOrigin(int face)
{
    return kAtlasBlocks[face] * atlasBlock() + float(kAtlasBorder);
}

// Direction of an atlas fragment; border texels lie just past their face's edges.
vec3 atlasDirection(vec2 fragCoord)
{
    vec2 block = floor(fragCoord / atlasBlock());
    int face = int(block.x + 3.0 * block.y);
    vec2 st = (fragCoord - atlasOrigin(face)) / float(atlasFaceSize) * 2.0 - 1.0;
    return normalize(cubeFaceDirection(face, st.x, st.y));
}

// Cube-map face whose texels a direction falls in.
int majorFace(vec3 d)
{
    vec3 a = abs(d);
    if (a.x >= a.y && a.x >= a.z)
        return d.x > 0.0 ? 0 : 1;
    if (a.y >= a.z)
        return d.y > 0.0 ? 2 : 3;
    return d.z > 0.0 ? 4 : 5;
}

void main()
{
    int level = clamp(int(roughness * 4.0 + 0.5), 0, 4);
    bool intoAtlas = method == kLobe || method == kKernel;
    vec3 n = intoAtlas ? atlasDirection(gl_FragCoord.xy) : normalize(localPos);

    // The environment level whose texel matches level 0's.
    float faceSize = float(textureSize(environmentMap, 0).x);
    vec3 mirror = textureLod(environmentMap, n, max(log2(faceSize / kBaseSize), 0.0)).rgb;
    vec3 lobe = fibonacciGgxLobe(environmentMap, n, roughness * roughness, method == kLobe ? kLobeTaps[level] : 0,
                                 kLobeLodBias);
    vec3 kernel = fibonacciGgxLobe(environmentMap, n, kKernelAlpha[level],
                                   method == kKernel ? kKernelTaps[level] : 0, 0.0);
    vec3 fromAtlas = vec3(0.0);
    int atlasReads = (method == kMagnify || method == kCopy) ? 1 : 0;
    for (int k = 0; k < atlasReads; ++k) {
        vec2 origin = atlasOrigin(majorFace(localPos));
        float targetSize = kBaseSize / exp2(float(level));
        vec2 magnified = (origin + gl_FragCoord.xy * (float(atlasFaceSize) / targetSize)) / vec2(textureSize(atlas, 0));
        fromAtlas = method == kCopy ? texelFetch(atlas, ivec2(origin + gl_FragCoord.xy), 0).rgb
                                    : textureLod(atlas, magnified, 0.0).rgb;
    }
    vec3 cosine = shCosineMean(shCoefficients, n);

    vec3 color = mirror;
    if (method == kLobe)
        color = lobe;
    else if (method == kKernel)
        color = kernel;
    else if (method == kMagnify || method == kCopy)
        color = fromAtlas;
    else if (method == kCosine)
        color = cosine;
    fragColor = vec4(color, 1.0);
}
