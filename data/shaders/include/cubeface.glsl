// Cube-map faces as the captures and the atlas see them: directions through face coordinates,
// exact solid angles of face rectangles, and the layout of the atlases.
//
// An atlas holds the six faces of a level (of each of its copies) as blocks, each a face with a
// border of one texel of directions just past its edges, numbered copy * 6 + face. llvmpipe runs
// a draw on one thread per 64 x 64 tile, so the blocks lie side by side in one strip, cut into
// `slices` bands of rows where a whole block would fill its tiles: the fragments then spread over
// ten or more tiles and threads (a 3 x 2 layout left half of them in six full tiles).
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

float atlasBlock(int faceSize)
{
    return float(faceSize + 2 * ATLAS_BORDER);
}

// Atlas pixel of a block-local position (pixels from the block's corner, border included) in
// block `block`, whose bands of rows lie side by side.
vec2 atlasPosition(int block, vec2 local, int faceSize, int slices)
{
    float size = atlasBlock(faceSize);
    float rows = size / float(slices);
    float band = min(floor(local.y / rows), float(slices - 1));
    return vec2((float(block * slices) + band) * size + local.x, local.y - band * rows);
}

// Direction of an atlas position, and the copy its block belongs to; border texels lie just past
// their face's edges. (Integer division is slow on a software rasteriser.)
vec3 atlasDirection(vec2 position, int faceSize, int slices, out int copy)
{
    float size = atlasBlock(faceSize);
    float band = floor(position.x / size);
    float block = floor(band / float(slices));
    float slice = band - block * float(slices);
    vec2 local = vec2(position.x - band * size, position.y + slice * (size / float(slices)));
    float copyIndex = floor(block / 6.0);
    copy = int(copyIndex);
    int face = int(block - 6.0 * copyIndex);
    vec2 st = (local - float(ATLAS_BORDER)) / float(faceSize) * 2.0 - 1.0;
    return normalize(cubeFaceDirection(face, st.x, st.y));
}

// Where the texel of face `face` `targetSize` texels wide at `fragCoord` falls in the atlas, in
// atlas pixels from the face block's texel (0, 0).
vec2 atlasFacePosition(int faceSize, vec2 fragCoord, float targetSize)
{
    return fragCoord * (float(faceSize) / targetSize);
}

// Bilinear read of the atlas for that texel, summed over the `copies` partial atlases (see the
// wide-lobe pass), whose alpha holds the weight the sum is divided by. Their blocks are whole (one
// band), so that the filter reads the border where a position is near an edge.
vec3 magnifyAtlas(sampler2D atlas, int faceSize, int copies, int face, vec2 fragCoord, float targetSize)
{
    vec2 size = vec2(textureSize(atlas, 0));
    vec2 local = float(ATLAS_BORDER) + atlasFacePosition(faceSize, fragCoord, targetSize);
    vec4 sum = vec4(0.0);
    for (int k = 0; k < copies; ++k)
        sum += textureLod(atlas, atlasPosition(6 * k + face, local, faceSize, 1) / size, 0.0);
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
vec3 magnifyAtlasCubic(sampler2D atlas, int faceSize, int slices, int face, vec2 fragCoord, float targetSize)
{
    vec2 x = atlasFacePosition(faceSize, fragCoord, targetSize) - 0.5;
    vec2 first = floor(x);
    vec4 wx = catmullRomWeights(x.x - first.x), wy = catmullRomWeights(x.y - first.y);
    vec2 low = vec2(0.0), high = vec2(atlasBlock(faceSize) - 1.0);
    vec3 sum = vec3(0.0), least = vec3(3.0e38);
    for (int j = 0; j < 4; ++j) {
        vec3 row = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            vec2 local = clamp(first + vec2(float(i - 1), float(j - 1)) + float(ATLAS_BORDER), low, high);
            vec3 texel = texelFetch(atlas, ivec2(atlasPosition(face, local, faceSize, slices)), 0).rgb;
            row += wx[i] * texel;
            least = min(least, texel);
        }
        sum += wy[j] * row;
    }
    // Next to a sun many orders brighter than the sky around it the spline's negative lobes ring
    // below the sky (a dark ring; at 1e20 times negative radiance): kept above the darkest texel it
    // reads. Not below the brightest: that overshoot is what keeps a small sun's peak.
    return max(sum, least);
}

#endif
