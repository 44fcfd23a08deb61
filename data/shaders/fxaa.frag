#version 410 core
// Post-process anti-aliasing of the tone-mapped image: FXAA, the quality variant with edge search
// (after Lottes, "FXAA", NVIDIA 2009, and its 3.11 description). It draws over a copy of its input,
// only where fxaa_edges.frag marked the output's depth (the depth test spares llvmpipe the other
// groups of pixels), and discards every pixel it leaves as it is. Everything works on the
// display-encoded colour, whose luma follows what the eye sees as an edge. Where the pass stands and
// why: docs/post-processing.md.

#include "include/fxaa_edge.glsl"

// The scene depth: 1 where only the sky box was drawn.
uniform sampler2D depth;

out vec4 fragColor;

// How much a pixel that differs from all its neighbours (thin lines, sub-pixel detail) is pulled
// towards them. FXAA's default is 0.75; with the edge blend's area below, 0.5 loses less detail away
// from edges for the same outlines.
const float kSubpixel = 0.5;
// An outline between two surfaces leaves the 3 x 3 lumas near the levels of its two sides; texture
// and shading spread them between. Above this mean distance of the nine from the nearer extreme, as
// a share of their range, the pixel is detail that FXAA would only soften, and is left alone, unless
// the depth says it is an outline.
const float kTextureSpread = 0.125;
// Edge search: texels walked along the edge each way, one at a time; only pixels on an edge pay for
// it. Longer searches (8, 12, 24 texels, or FXAA's preset 12 with steps up to 12) found at most a
// point more of the edge error on this scene and softened more away from edges (the pistol
// close-up at 1280 x 720 lost 0.72 to 1.46 dB there instead of 0.44; docs/post-processing.md).
const int kSearchSteps = 4;

float lumaAt(vec2 uv)
{
    return luma(textureLod(colorTex, uv, 0.0).rgb);
}

void main()
{
    ivec2 size = textureSize(colorTex, 0);
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 last = size - 1;
    float lumaM = luma(texelFetch(colorTex, pixel, 0).rgb);
    vec4 sides = crossLumas(pixel, last);
    // Again, for an output without a depth buffer to mark.
    if (belowEdgeThreshold(lumaM, sides))
        discard;
    float lumaN = sides.x, lumaS = sides.y, lumaE = sides.z, lumaW = sides.w;
    float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
    float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
    float range = lumaMax - lumaMin;

    float lumaNE = luma(texelFetch(colorTex, clamp(pixel + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lumaNW = luma(texelFetch(colorTex, clamp(pixel + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float lumaSE = luma(texelFetch(colorTex, clamp(pixel + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lumaSW = luma(texelFetch(colorTex, clamp(pixel + ivec2(-1, -1), ivec2(0), last), 0).rgb);

    float low = min(lumaMin, min(min(lumaNE, lumaNW), min(lumaSE, lumaSW)));
    float high = max(lumaMax, max(max(lumaNE, lumaNW), max(lumaSE, lumaSW)));
    vec4 corners = vec4(lumaNE, lumaNW, lumaSE, lumaSW);
    vec4 one = vec4(1.0);
    float spread = min(lumaM - low, high - lumaM) + dot(min(sides - low, high - sides), one)
                 + dot(min(corners - low, high - corners), one);
    // Only an outline may go on from here if this holds.
    bool detail = spread > kTextureSpread * 9.0 * (high - low);

    // Second differences across rows and across columns tell a horizontal edge from a vertical one.
    float acrossRows = abs(lumaNW + lumaSW - 2.0 * lumaW) + 2.0 * abs(lumaN + lumaS - 2.0 * lumaM)
                     + abs(lumaNE + lumaSE - 2.0 * lumaE);
    float acrossColumns = abs(lumaNW + lumaNE - 2.0 * lumaN) + 2.0 * abs(lumaW + lumaE - 2.0 * lumaM)
                        + abs(lumaSW + lumaSE - 2.0 * lumaS);
    bool horizontal = acrossRows >= acrossColumns;

    // Sub-pixel blend: how far the centre stands out from its neighbourhood's mean, smoothed.
    float neighbourhood = (2.0 * (lumaN + lumaS + lumaE + lumaW) + lumaNE + lumaNW + lumaSE + lumaSW) / 12.0;
    float contrast = clamp(abs(neighbourhood - lumaM) / range, 0.0, 1.0);
    float smoothed = (3.0 - 2.0 * contrast) * contrast * contrast;
    float subpixelOffset = smoothed * smoothed * kSubpixel;

    // The edge lies between the centre and the neighbour across it with the larger step.
    vec2 texel = 1.0 / vec2(size);
    vec2 along = horizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 across = horizontal ? vec2(0.0, texel.y) : vec2(texel.x, 0.0);
    float lumaPositive = horizontal ? lumaN : lumaE;
    float lumaNegative = horizontal ? lumaS : lumaW;
    float gradientPositive = abs(lumaPositive - lumaM);
    float gradientNegative = abs(lumaNegative - lumaM);
    bool towardPositive = gradientPositive >= gradientNegative;
    if (!towardPositive)
        across = -across;
    // The sky box is a filtered texture with no outline to smooth, whose detail FXAA would only
    // soften: the pixel is filtered when it or the neighbour across the edge is geometry. Read
    // this late, as depth reads are dear on llvmpipe and few groups of pixels are left here.
    ivec2 acrossPixel = clamp(pixel + ivec2(sign(across * vec2(size))), ivec2(0), last);
    float depthM = texelFetch(depth, pixel, 0).r, depthAcross = texelFetch(depth, acrossPixel, 0).r;
    if (min(depthM, depthAcross) == 1.0)
        discard;
    // An outline: the view distance steps by more than 5% (1 / (1 - depth) grows with it, the far
    // plane being far), or sky meets geometry.
    bool outline = 1.0 - min(depthM, depthAcross) > 1.05 * (1.0 - max(depthM, depthAcross));
    if (detail && !outline)
        discard;

    float lumaEdge = 0.5 * (lumaM + (towardPositive ? lumaPositive : lumaNegative));
    float gradient = 0.25 * max(gradientPositive, gradientNegative);

    // Walk both ways along the edge, on the line between the two rows (or columns), where the
    // bilinear read averages them, until that average leaves the edge's own.
    vec2 uv = (vec2(pixel) + 0.5) * texel;
    vec2 onEdge = uv + 0.5 * across;
    vec2 endA = onEdge - along;
    vec2 endB = onEdge + along;
    float deltaA = lumaAt(endA) - lumaEdge;
    float deltaB = lumaAt(endB) - lumaEdge;
    bool doneA = abs(deltaA) >= gradient;
    bool doneB = abs(deltaB) >= gradient;
    for (int i = 1; i < kSearchSteps && !(doneA && doneB); ++i) {
        if (!doneA) {
            endA -= along;
            deltaA = lumaAt(endA) - lumaEdge;
            doneA = abs(deltaA) >= gradient;
        }
        if (!doneB) {
            endB += along;
            deltaB = lumaAt(endB) - lumaEdge;
            doneB = abs(deltaB) >= gradient;
        }
    }

    // Texels from the centre to either end of the edge's run, which ends half a texel before the
    // texel where the search stopped; a run not ended within the search counts to where it went.
    // The nearer end decides. The centre blends across only when the edge there turns away from
    // it (the end's luma moved the other way).
    float texels = float(horizontal ? size.x : size.y);
    float runA = (horizontal ? uv.x - endA.x : uv.y - endA.y) * texels - (doneA ? 0.5 : 0.0);
    float runB = (horizontal ? endB.x - uv.x : endB.y - uv.y) * texels - (doneB ? 0.5 : 0.0);
    bool nearerA = runA < runB;
    float nearest = min(runA, runB);
    float deltaNearest = nearerA ? deltaA : deltaB;
    bool centreBelowEdge = lumaM < lumaEdge;
    // The share of the pixel beyond the line from the nearer end's step (half a texel across) to
    // the run's middle, where it crosses the edge: the area MLAA and SMAA blend by (Reshetov 2009;
    // Jimenez et al. 2012). FXAA's ramp, 0.5 - distance / span from where the search stopped,
    // blends a third to half as much near the middle of short runs.
    float span = runA + runB;
    float from = nearest - 0.5;
    float to = min(nearest + 0.5, 0.5 * span);
    float area = to > from ? 0.5 * (to - from) - (to * to - from * from) / (2.0 * span) : 0.0;
    float edgeOffset = (deltaNearest < 0.0) != centreBelowEdge ? area : 0.0;

    fragColor = vec4(textureLod(colorTex, uv + across * max(edgeOffset, subpixelOffset), 0.0).rgb, 1.0);
}
