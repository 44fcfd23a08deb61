#pragma once

#include "gpu/GlName.h"
#include "renderer/ibl/Capture.h"

#include <cstdint>

class Shader;

namespace ibl {

// The environment's light as lists of cells (docs/image-based-lighting.md): GATHER_SIZE^2 and
// NEAR_GATHER_SIZE^2 cells a face, each the light over its part of the sphere and where it comes
// from; the brightest cells of the coarse list and the threshold above which their light is summed
// apart (the fine list, FINE_GATHER_SIZE^2 a face, holds only that light); and the smooth sky, the
// environment without it, with its box mips. The wide lobes and level 1 read them. The textures
// live for one precompute: makeTargets() to release().
class LightLists {
public:
    // The sky light's programs; the lists draw with them.
    LightLists(Shader &prefilter, Shader &brightCells, Shader &cubeCopy)
        : prefilterShader(prefilter), brightCellsShader(brightCells), cubeCopyShader(cubeCopy)
    {
    }

    void makeTargets();
    // Every list from `environment` (a cube map) into the capture's framebuffer (bound), the
    // capture's cull face and depth function in force.
    void render(const Capture &capture, std::uint32_t environment);
    void release();

    // The two lists and their cells' centres, for the wide lobes.
    CaptureReads listReads() const;

    TextureName lightEnergy, lightDirection, lightCentre;
    TextureName nearEnergy, nearDirection, nearCentre;
    TextureName brightCells, excessEnergy, excessDirection;
    TextureName smoothSky; // a cube map with mips

private:
    Shader &prefilterShader;
    Shader &brightCellsShader;
    Shader &cubeCopyShader;
};

} // namespace ibl
