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
uniform float targetSize;
uniform bool cubic;

out vec4 fragColor;

void main()
{
    vec3 c = cubic ? magnifyAtlasCubic(atlas, atlasFaceSize, face, gl_FragCoord.xy, targetSize)
                   : magnifyAtlas(atlas, atlasFaceSize, atlasCopies, face, gl_FragCoord.xy, targetSize);
    fragColor = vec4(c, 1.0);
}
