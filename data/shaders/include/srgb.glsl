// The display encoding of the 8-bit output: the window's framebuffer is not sRGB, so the programs
// that write it encode (docs/post-processing.md).
#ifndef VANTOREL_SRGB_GLSL
#define VANTOREL_SRGB_GLSL

// IEC 61966-2-1 piecewise curve, not a 2.2 power.
vec3 encodeSrgb(vec3 linear)
{
    linear = clamp(linear, 0.0, 1.0);
    vec3 low = linear * 12.92;
    vec3 high = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, lessThanEqual(linear, vec3(0.0031308)));
}

#endif
