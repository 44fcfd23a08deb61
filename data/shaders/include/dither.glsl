// Dither before the 8-bit output (docs/post-processing.md): a fixed per-pixel pattern, so the same
// frame always gives the same bytes.
#ifndef VANTOREL_DITHER_GLSL
#define VANTOREL_DITHER_GLSL

// The R2 low-discrepancy pattern (Roberts 2018, from the plastic number): in [0, 1), each step along
// a row or down a column turns the value by an irrational amount that no short period approximates,
// so the grain is even in every direction. Interleaved gradient noise steps by 0.309 down a column,
// close to 1/3: on a smooth vertical gradient its values drift in threes and leave runs of one
// 8-bit value half as long as undithered.
float r2Pattern(vec2 pixel)
{
    return fract(dot(pixel, vec2(0.7548776662, 0.5698402910)));
}

// A uniform u in [0, 1) mapped to the triangular distribution on (-1, 1) by its inverse CDF.
// Triangular noise of one step makes the mean of the quantised output follow the input exactly
// and keeps the error's variance independent of the signal.
float triangularFromUniform(float u)
{
    float t = 2.0 * u - 1.0;
    return sign(t) * (1.0 - sqrt(1.0 - abs(t)));
}

// `encoded` (display-encoded, 0..1) plus triangular noise of `step`, the output's quantisation
// step (0 switches the dither off). The noise fades out within one step of 0 and of 1, so black
// and white stay exact instead of being clipped into a biased grain.
vec3 dither(vec3 encoded, vec2 pixel, float step)
{
    float noise = triangularFromUniform(r2Pattern(pixel));
    vec3 room = step > 0.0 ? clamp(min(encoded, 1.0 - encoded) / step, 0.0, 1.0) : vec3(0.0);
    return encoded + noise * step * room;
}

#endif
