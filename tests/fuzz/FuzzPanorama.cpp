// libFuzzer target: the panorama readers (Radiance through stb_image, OpenEXR) on arbitrary bytes
// must refuse with a reason, never crash, spin or read outside the buffer; what they accept is
// resampled into a small cube, as the renderer does with any shape of panorama.
#include "envmap/Panorama.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Result<envmap::Panorama> panorama = envmap::Panorama::decode(data, size);
    if (!panorama) {
        if (panorama.error().empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (panorama->empty())
        __builtin_trap(); // what is read has pixels
    if (std::size_t(panorama->width) * std::size_t(panorama->height) <= 4096)
        panorama->toCube(4);
    return 0;
}
