#version 410 core
// Irradiance cube map: the cosine-weighted mean radiance around each direction, so a constant
// environment of radiance L gives L. Magnified from the cosine lobe the wide-lobe step of the
// prefilter summed into its partial atlases (prefilter.frag), which prefilterMap's level 4 holds too.

#include "include/skylight_layout.glsl"
#include "include/cubeface.glsl"

in vec3 localPos;

uniform sampler2D atlas;
uniform int atlasFaceSize;

out vec4 fragColor;

void main()
{
    vec3 cosine = magnifyAtlas(atlas, atlasFaceSize, WIDE_COPIES, localPos, gl_FragCoord.xy,
                               float(IRRADIANCE_SIZE));
    fragColor = vec4(cosine, 1.0);
}
