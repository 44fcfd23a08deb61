// libFuzzer target: the panorama readers (Radiance through stb_image, OpenEXR) on arbitrary bytes
// must refuse with a reason, never crash, spin or read outside the buffer; what they accept is
// resampled into a small cube, as the renderer does with any shape of panorama.
#include "envmap/Panorama.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string error;
    const envmap::Panorama panorama = envmap::Panorama::decode(data, size, error);
    if (panorama.empty()) {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (std::size_t(panorama.width) * std::size_t(panorama.height) <= 4096)
        panorama.toCube(4);
    return 0;
}
