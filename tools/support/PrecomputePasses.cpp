#include "PrecomputePasses.h"

#include "Timing.h"

#include "renderer/SkyLight.h"

PrecomputePasses timePrecomputePasses(SkyLight &skyLight, const Texture &environment)
{
    PrecomputePasses times;
    skyLight.beginCapture();
    times.irradiance = finishedMilliseconds([&] { skyLight.renderIrradiance(environment); });
    times.prefilter = finishedMilliseconds([&] { skyLight.renderPrefilter(environment); });
    times.brdfTable = finishedMilliseconds([&] { skyLight.renderBrdfTable(); });
    skyLight.endCapture();
    return times;
}
