// FXAA's edge test, shared by the pass that marks where FXAA may filter and by the filter itself
// (fxaa_edges.frag, fxaa.frag), which must agree on it pixel for pixel.
#ifndef VANTOREL_FXAA_EDGE_GLSL
#define VANTOREL_FXAA_EDGE_GLSL

// The tone map's output, display-encoded and dithered, read through a bilinear, clamp-to-edge sampler.
uniform sampler2D colorTex;

// Local contrast below max(kEdgeThresholdMin, kEdgeThreshold * brightest) is no edge: the pixel is
// left as the copy has it. The pair is FXAA's "quality" default; the minimum keeps dark noise untouched.
const float kEdgeThreshold = 0.166;
const float kEdgeThresholdMin = 0.0833;

// Rec. 601 weights on the encoded colour, as FXAA's description computes luma.
float luma(vec3 encoded)
{
    return dot(encoded, vec3(0.299, 0.587, 0.114));
}

// The lumas of the four neighbours of `pixel`, north, south, east and west, clamped to the image
// whose last texel is `last`.
vec4 crossLumas(ivec2 pixel, ivec2 last)
{
    return vec4(luma(texelFetch(colorTex, min(pixel + ivec2(0, 1), last), 0).rgb),
                luma(texelFetch(colorTex, max(pixel - ivec2(0, 1), ivec2(0)), 0).rgb),
                luma(texelFetch(colorTex, min(pixel + ivec2(1, 0), last), 0).rgb),
                luma(texelFetch(colorTex, max(pixel - ivec2(1, 0), ivec2(0)), 0).rgb));
}

// Whether a pixel of luma `lumaM` with neighbours `sides` is below the edge threshold.
bool belowEdgeThreshold(float lumaM, vec4 sides)
{
    float lumaMax = max(lumaM, max(max(sides.x, sides.y), max(sides.z, sides.w)));
    float lumaMin = min(lumaM, min(min(sides.x, sides.y), min(sides.z, sides.w)));
    return lumaMax - lumaMin < max(kEdgeThresholdMin, lumaMax * kEdgeThreshold);
}

#endif
