#pragma once

// The showcase model: a retro ray pistol of our own design, about 30 units long along z (muzzle
// at -z), 18 units tall, the -x side facing the start camera once the renderer turns it 90
// degrees about +y. Turned brass fins and a copper coil on a brushed barrel, a chrome emitter
// bell, a red painted body with gunmetal side plates, hex bolts and a gauge, a knurled canister
// and rear knob, a ribbed rubber grip. One mesh, one texture atlas.

#include "HardSurfaceBuilder.h"
#include "MaterialBaker.h"

namespace scenegen {

constexpr int kRaygunAtlasSize = 2048;
constexpr int kRaygunAtlasGutter = 6;

// Builds the model and packs its atlas; returns texels per unit.
float buildRaygun(HardSurfaceBuilder &builder);

// The surface at local coordinates of a chart; `texel` is the size of one texel in units.
SurfacePoint raygunSurface(const Chart &chart, glm::vec2 ab, float texel);

MaterialImages bakeRaygunAtlas(const HardSurfaceBuilder &builder, float density);

} // namespace scenegen
