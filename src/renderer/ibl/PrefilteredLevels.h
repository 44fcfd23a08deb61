#pragma once

#include "gpu/GlName.h"
#include "renderer/ibl/Capture.h"
#include "renderer/ibl/PrefilterStep.h"

#include <cstdint>

class Shader;
class Texture;

namespace ibl {

class LightLists;

// The prefiltered levels and the irradiance (docs/image-based-lighting.md). The wide lobes
// (levels 2, 3 and 4, and the cosine lobe, which is the irradiance) sum the light lists into
// partial atlases of 24^2 faces, magnified into the maps; level 0 is the environment's level
// whose texel matches; level 1's lobe reads the smooth sky and sums the bright cells' light
// apart, into an atlas of its own magnified through Catmull-Rom. The atlases live for one
// precompute: makeTargets() to release().
class PrefilteredLevels {
public:
    // The sky light's programs; the levels draw with them.
    PrefilteredLevels(Shader &prefilter, Shader &magnify, Shader &cubeCopy)
        : prefilterShader(prefilter), magnifyShader(magnify), cubeCopyShader(cubeCopy)
    {
    }

    void makeTargets();
    // Levels 2, 3 and 4's lobes and the cosine lobe from `lists`; the irradiance and level 2
    // magnified from them. The capture's framebuffer bound, its cull face and depth function in force.
    void renderWideLobes(const Capture &capture, const LightLists &lists, std::uint32_t environment,
                         const Texture &irradianceMap, const Texture &prefilterMap);
    // Level 0 copied, level 1 drawn, levels 1, 3 and 4 magnified. Leaves unit 0 active with the
    // environment bound.
    void renderSharpLevels(const Capture &capture, const LightLists &lists, std::uint32_t environment,
                           const Texture &prefilterMap);
    void release();

    TextureName level1Atlas;
    TextureName wideLevel2, wideLevel3, wideCosine; // the wide lobes' partial atlases

private:
    // All six faces of `target` magnified from the atlas bound as "atlas" that `atlas` drew (its
    // face size, copies and slices), Catmull-Rom where `cubic`, else bilinear; `paired` from the
    // atlas of the same layout bound as "pairedAtlas", bilinear. The magnify program current.
    void magnifyLayers(const Capture &capture, const PrefilterStep &atlas, bool cubic, CubeLevel target, int size,
                       CubeLevel paired = {0, 0});

    Shader &prefilterShader;
    Shader &magnifyShader;
    Shader &cubeCopyShader;
};

} // namespace ibl
