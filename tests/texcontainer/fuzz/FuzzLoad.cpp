// libFuzzer target: load() on arbitrary bytes must never read outside them, crash or leak, and
// whatever it accepts must be a consistent texture that our writers store and read back.
#include "texcontainer/Loader.h"
#include "texcontainer/Writer.h"

#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkConsistent(const texcontainer::TextureData &t)
{
    std::size_t total = 0;
    for (std::uint32_t level = 0; level < t.levels(); ++level)
        total += t.imageSize(level);
    check(total * t.faces() * t.layers() == t.size());
    // Reading every byte lets the sanitizers see an image placed outside the storage.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
        sum += t.data()[i];
    volatile std::uint32_t sink = sum;
    (void)sink;
    const std::uint8_t *last = t.data(t.layers() - 1, t.faces() - 1, t.levels() - 1);
    check(last + t.imageSize(t.levels() - 1) == t.data() + t.size());
}

void checkRewrite(const texcontainer::TextureData &t, std::vector<std::uint8_t> (*save)(const texcontainer::TextureData &),
    bool exact)
{
    const std::vector<std::uint8_t> file = save(t);
    const texcontainer::TextureData again = texcontainer::load(file.data(), file.size());
    check(!again.empty());
    check(again.format() == t.format() && again.size() == t.size());
    check(std::memcmp(again.data(), t.data(), t.size()) == 0);
    if (exact)
        check(again == t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const texcontainer::LoadResult result = texcontainer::tryLoad(data, size);
    if (result.texture.empty()) {
        check(!result.error.empty());
        return 0;
    }
    check(result.error.empty() && result.container != texcontainer::Container::None);
    checkConsistent(result.texture);
    checkRewrite(result.texture, texcontainer::saveKmg, true);
    checkRewrite(result.texture, texcontainer::saveKtx, false);
    checkRewrite(result.texture, texcontainer::saveDds, false);
    return 0;
}
