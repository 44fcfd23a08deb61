#include "renderer/SampleJitter.h"

#include <cmath>

namespace {

// The digits of `index` in `base`, mirrored behind the point.
double radicalInverse(unsigned index, unsigned base)
{
    double result = 0.0;
    double digitWeight = 1.0;
    for (; index > 0; index /= base) {
        digitWeight /= double(base);
        result += digitWeight * double(index % base);
    }
    return result;
}

// Turned by half on the circle [0, 1), then centred on 0: index 0 (0.0) lands on 0.
double centred(double halton)
{
    const double turned = halton + 0.5;
    return turned - std::floor(turned) - 0.5;
}

} // namespace

glm::dvec2 SampleJitter::halton(unsigned index)
{
    return {centred(radicalInverse(index, 2)), centred(radicalInverse(index, 3))};
}

glm::dvec2 SampleJitter::offset(unsigned index, unsigned samples)
{
    if (index == 0)
        return {0.0, 0.0};
    // Two samples centred would be one point: the second stays where Halton puts it.
    if (samples < 3)
        return halton(index);
    glm::dvec2 sum(0.0);
    for (unsigned i = 1; i < samples; ++i)
        sum += halton(i);
    return halton(index) - sum / double(samples - 1);
}
