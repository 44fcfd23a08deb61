// Cube-map faces as the captures and the atlas see them: directions through face coordinates,
// exact solid angles of face rectangles, and the layout of the six-face atlas (3 x 2 blocks, each
// holding one face with a border of one texel of directions just past its edges).
#ifndef VANTOREL_CUBEFACE_GLSL
#define VANTOREL_CUBEFACE_GLSL

#include "skylight_layout.glsl"

// Direction through (s, t) in [-1, 1]^2 of a cube-map face, in OpenGL's face order and orientation.
vec3 cubeFaceDirection(int face, float s, float t)
{
    if (face == 0) return vec3(1.0, -t, -s);
    if (face == 1) return vec3(-1.0, -t, s);
    if (face == 2) return vec3(s, 1.0, t);
    if (face == 3) return vec3(s, -1.0, -t);
    if (face == 4) return vec3(s, -t, 1.0);
    return vec3(-s, -t, -1.0);
}

// Solid angle of the part of a cube face [-1, 1]^2 from the corner (-1, -1) up to (x, y).
float faceAreaTo(float x, float y)
{
    return atan(x * y, sqrt(x * x + y * y + 1.0));
}

// Exact solid angle of the face rectangle [s0, s1] x [t0, t1].
float faceArea(float s0, float t0, float s1, float t1)
{
    return faceAreaTo(s1, t1) - faceAreaTo(s0, t1) - faceAreaTo(s1, t0) + faceAreaTo(s0, t0);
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

// Block of each face in the atlas, in blocks. (Integer division is slow on a software rasteriser.)
const vec2 kAtlasBlocks[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(2.0, 0.0), vec2(0.0, 1.0),
                                     vec2(1.0, 1.0), vec2(2.0, 1.0));

float atlasBlock(int faceSize)
{
    return float(faceSize + 2 * ATLAS_BORDER);
}

// Lower-left corner of face texel (0, 0) in the atlas.
vec2 atlasOrigin(int face, int faceSize)
{
    return kAtlasBlocks[face] * atlasBlock(faceSize) + float(ATLAS_BORDER);
}

// Direction of an atlas position (pixels from the atlas's corner); border texels lie just past
// their face's edges.
vec3 atlasDirection(vec2 position, int faceSize)
{
    vec2 block = floor(position / atlasBlock(faceSize));
    int face = int(block.x + 3.0 * block.y);
    vec2 st = (position - atlasOrigin(face, faceSize)) / float(faceSize) * 2.0 - 1.0;
    return normalize(cubeFaceDirection(face, st.x, st.y));
}

// Where the texel of face `face` `targetSize` texels wide at `fragCoord` falls in the atlas, in
// atlas pixels from the face block's texel (0, 0).
vec2 atlasFacePosition(int faceSize, vec2 fragCoord, float targetSize)
{
    return fragCoord * (float(faceSize) / targetSize);
}

// Bilinear read of the atlas for that texel, summed over the `copies` partial atlases laid out
// 2 x 2 (see the wide-lobe pass), whose alpha holds the weight the sum is divided by.
vec3 magnifyAtlas(sampler2D atlas, int faceSize, int copies, int face, vec2 fragCoord, float targetSize)
{
    vec2 size = vec2(textureSize(atlas, 0));
    vec2 position = atlasOrigin(face, faceSize) + atlasFacePosition(faceSize, fragCoord, targetSize);
    vec2 copySize = vec2(3.0, 2.0) * atlasBlock(faceSize);
    vec4 sum = vec4(0.0);
    for (int k = 0; k < copies; ++k) {
        vec2 copyOrigin = vec2(float(k & 1), float(k >> 1)) * copySize;
        sum += textureLod(atlas, (copyOrigin + position) / size, 0.0);
    }
    return sum.rgb / sum.a;
}

// Catmull-Rom weights of the four texels around a sample a fraction f past the second.
vec4 catmullRomWeights(float f)
{
    float f2 = f * f, f3 = f2 * f;
    return vec4(-0.5 * f3 + f2 - 0.5 * f, 1.5 * f3 - 2.5 * f2 + 1.0, -1.5 * f3 + 2.0 * f2 + 0.5 * f,
                0.5 * f3 - 0.5 * f2);
}

// The same from a single atlas through a Catmull-Rom spline, which keeps a peak a bilinear read
// flattens. Taps past the border repeat it (the last texel of a face's edge).
vec3 magnifyAtlasCubic(sampler2D atlas, int faceSize, int face, vec2 fragCoord, float targetSize)
{
    vec2 x = atlasFacePosition(faceSize, fragCoord, targetSize) - 0.5;
    vec2 first = floor(x);
    vec4 wx = catmullRomWeights(x.x - first.x), wy = catmullRomWeights(x.y - first.y);
    ivec2 origin = ivec2(atlasOrigin(face, faceSize));
    ivec2 low = ivec2(-ATLAS_BORDER), high = ivec2(faceSize - 1 + ATLAS_BORDER);
    vec3 sum = vec3(0.0);
    for (int j = 0; j < 4; ++j) {
        vec3 row = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            ivec2 at = clamp(ivec2(first) + ivec2(i - 1, j - 1), low, high);
            row += wx[i] * texelFetch(atlas, origin + at, 0).rgb;
        }
        sum += wy[j] * row;
    }
    return sum;
}

#endif
