// The numbers SkyLight (src/renderer/SkyLight.h) and the precompute's shaders share, written once:
// this file is included both by the C++ and by the GLSL, so it holds #define lines only.
#ifndef VANTOREL_SKYLIGHT_LAYOUT_GLSL
#define VANTOREL_SKYLIGHT_LAYOUT_GLSL

// Face size of prefilterMap's level 0; level L is this >> L texels wide.
#define PREFILTER_BASE_SIZE 512
// Texels of directions past each face edge around every face block of the atlas.
#define ATLAS_BORDER 1
// Faces of the light list, GATHER_SIZE x GATHER_SIZE each: the environment summed for the wide lobes.
#define GATHER_SIZE 16
// The light list level 2 reads near its lobe.
#define NEAR_GATHER_SIZE 32
// The finest light list: the bright cells' light, which level 1 sums apart.
#define FINE_GATHER_SIZE 64
// Cells of the coarse light list whose light above a threshold level 1 sums apart
// (include/brightcells.glsl); a multiple of 4.
#define BRIGHT_CELLS 8
// Face size of the smooth sky level 1's taps read: the light lists' source level.
#define SMOOTH_SKY_SIZE 128
// Face size of the irradiance map.
#define IRRADIANCE_SIZE 128
// Partial atlases of the wide-lobe pass (side by side), each summing every COPIES-th light-list texel.
#define WIDE_COPIES 4

// What a prefilter step draws: prefilter.frag's "method".
#define PREFILTER_LOBE 0
#define PREFILTER_GATHER 1
#define PREFILTER_WIDE 2

#endif
