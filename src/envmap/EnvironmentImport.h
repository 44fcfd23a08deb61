#pragma once

// Environment files into cube maps, for vantorel-envmap and for the renderer's environments: an
// equirectangular panorama (Radiance .hdr, OpenEXR .exr) is resampled into a cube map; a KTX,
// DDS or KMG cube map passes through, its mip chain rebuilt when the file holds fewer levels.

#include "texcontainer/Format.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Result.h"
#include "texcontainer/TextureData.h"

#include <string>

namespace envmap {

struct ImportOptions {
    int size = 512;                                                    // of a face, for panoramas
    texcontainer::Format format = texcontainer::FORMAT_RGBA16_SFLOAT_PACK16; // for panoramas and rebuilt chains
    // Cube map files come back in `format` too, every level converted; one whose texels are in no
    // float format (HdrCubeMap::decode) is refused instead of passed through.
    bool convertCubeMaps = false;
};

// True for a name ending in .hdr or .exr or a file that starts with a panorama's signature.
bool isPanoramaFile(const std::string &path);

// The environment file at `path`, opened once and judged by its name and first bytes: a panorama
// resampled into a cube map (options.size a face, options.format, every level), or a KTX, DDS or
// KMG container's texture as the file holds it, whatever its target, read as the texture loader
// reads it. Non-finite texels read as 0 in either. On failure the texture is empty and the
// reason (without the path) in `error`.
texcontainer::LoadResult readEnvironment(const std::string &path, const ImportOptions &options);

// What vantorel-envmap writes: readEnvironment's cube map with every level down to 1 x 1; for
// anything but a cube map or a panorama "path: reason". A
// cube map file whose chain is complete comes back as it is (unless options.convertCubeMaps);
// one with missing levels is rebuilt in options.format from the levels it has (which must be in
// a float format).
Result<texcontainer::TextureData> importEnvironment(const std::string &path, const ImportOptions &options);

// Sets every NaN or infinite texel component of a texture in an uncompressed float format (16-
// or 32-bit, or the packed 11-11-10 one) to 0, as a panorama's are on decoding; other formats
// are left as they are. Every filtered texel such a value reaches turns NaN: one in a user's
// cube map made the whole irradiance map NaN and the sky light black.
void clearNonFiniteTexels(texcontainer::TextureData &texture);

} // namespace envmap
