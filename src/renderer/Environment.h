#pragma once

#include "texcontainer/Loader.h"

#include <cstdint>
#include <string>

class Texture;

// How every environment cube map is set up, whoever loads it (the renderer, the tools, the tests):
// trilinear over the mipmaps the file holds, anisotropic filtering when maxAnisotropy is above 0
// (the sky box's), and edges clamped, so no face filters in texels wrapped round from its far side.

// Loads a KTX, DDS or KMG cube map, or an equirectangular panorama (a name ending in .hdr or
// .exr, or a Radiance or OpenEXR signature) converted on load as vantorel-envmap converts it
// (512² a face, RGBA16F, full mip chain). NaN and infinite texels read as 0 in either. On
// success the map stays bound on the active unit.
// False when the texture load failed or the file holds anything but a cube map (logged by the
// load, which keeps the reason in the texture's loadError; a panorama that cannot be read is
// logged as a file that cannot).
bool loadEnvironment(Texture &environment, const char *path, float maxAnisotropy);

// The half of that load that needs no OpenGL: envmap::readEnvironment, which opens the file once
// and tells a panorama from a container, and anything but a cube map refused. `data.error` says why it cannot be used, in
// words without the path. Whoever wants a file checked before any window or context exists reads
// it so, and uploads what it read.
struct EnvironmentData {
    std::string path;
    texcontainer::LoadResult data;
};
EnvironmentData readEnvironment(const std::string &path);
// The other half; logs and fails as loadEnvironment does (a read that failed included).
bool loadEnvironment(Texture &environment, EnvironmentData read, float maxAnisotropy);

// Clamps the edges of the cube map bound on the active unit, for a map made in memory.
void clampEnvironmentEdges();
