#include "texcontainer/Loader.h"

#include "texcontainer/Readers.h"

#include <fstream>
#include <limits>
#include <vector>

namespace texcontainer {

LoadResult tryLoad(const void* data, std::size_t size)
{
    LoadResult result;
    result.container = detectContainer(data, size);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bool ok = false;
    switch (result.container) {
    case Container::Dds: ok = detail::readDds(bytes, size, result.texture, result.error); break;
    case Container::Kmg: ok = detail::readKmg(bytes, size, result.texture, result.error); break;
    case Container::Ktx: ok = detail::readKtx(bytes, size, result.texture, result.error); break;
    case Container::None: result.error = size == 0 ? "empty file" : "not a DDS, KMG or KTX 1 file"; break;
    }
    if (!ok)
        result.texture = TextureData();
    return result;
}

TextureData load(const void* data, std::size_t size)
{
    return tryLoad(data, size).texture;
}

LoadResult tryLoadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        LoadResult result;
        result.error = "cannot open file";
        return result;
    }
    const std::streamoff length = file.tellg();
    if (length < 0) {
        LoadResult result;
        result.error = "cannot read file";
        return result;
    }
    std::vector<std::uint8_t> bytes;
    if (length > 0 && std::uint64_t(length) <= std::numeric_limits<std::size_t>::max()) {
        bytes.resize(static_cast<std::size_t>(length));
        file.seekg(0);
        file.read(reinterpret_cast<char*>(bytes.data()), length);
        if (!file) {
            LoadResult result;
            result.error = "cannot read file";
            return result;
        }
    }
    return tryLoad(bytes.data(), bytes.size());
}

TextureData loadFile(const std::string& path)
{
    return tryLoadFile(path).texture;
}

} // namespace texcontainer
