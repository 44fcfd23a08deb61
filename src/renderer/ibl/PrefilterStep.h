#pragma once

#include "gpu/Shader.h"

// The numbers the precompute's shaders share with the C++, as #define lines.
#include "shaders/include/skylight_layout.glsl"

namespace ibl {

// What a prefilter step draws; the values are prefilter.frag's "method".
enum class PrefilterMethod {
    Lobe = PREFILTER_LOBE,
    Gather = PREFILTER_GATHER,
    Wide = PREFILTER_WIDE,
};

// One full-screen draw of prefilter.frag, or the atlas a magnification reads.
struct PrefilterStep {
    PrefilterMethod method;
    int lobeLevel; // the level whose lobe it is
    int atlasFaceSize = 0; // of the atlas it reads or draws
    int atlasCopies = 1; // partial atlases summed by a magnification
    int atlasSlices = 1; // bands each face block of the atlas is cut into

    // The step's uniforms on the prefilter program (current).
    void setUniforms(Shader &prefilter) const
    {
        prefilter.setInt("fullScreen", 1);
        prefilter.setFloat("roughness", float(lobeLevel) * 0.25f);
        prefilter.setInt("method", int(method));
        prefilter.setInt("atlasFaceSize", atlasFaceSize);
        prefilter.setInt("atlasCopies", atlasCopies);
        prefilter.setInt("atlasSlices", atlasSlices);
    }
};

} // namespace ibl
