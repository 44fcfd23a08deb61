#version 410 core
// The six faces of a level (cubelayers.vert) magnified from an atlas of the precompute
// (include/cubeface.glsl): prefilter levels 1-4 and the irradiance map, the cosine-weighted mean
// radiance around each direction (so a constant environment of radiance L gives L), which is
// also level 4.

#include "include/skylight_layout.glsl"
#include "include/cubeface.glsl"

flat in int face;

uniform sampler2D atlas;
uniform int atlasFaceSize;
uniform int atlasCopies;
uniform int atlasSlices;
uniform float targetSize;
uniform bool cubic;
// A second map of the same size in the same draw, from a partial atlas of the same layout (prefilter
// level 2 beside the irradiance); its loop runs no read where pairedCopies is 0.
uniform sampler2D pairedAtlas;
uniform int pairedCopies;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 pairedColor;

void main()
{
    vec3 c = cubic ? magnifyAtlasCubic(atlas, atlasFaceSize, atlasSlices, face, gl_FragCoord.xy, targetSize)
                   : magnifyAtlas(atlas, atlasFaceSize, atlasCopies, face, gl_FragCoord.xy, targetSize);
    fragColor = vec4(c, 1.0);
    pairedColor = vec4(magnifyAtlas(pairedAtlas, atlasFaceSize, pairedCopies, face, gl_FragCoord.xy, targetSize), 1.0);
}
