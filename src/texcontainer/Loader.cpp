#include "texcontainer/Loader.h"

#include "texcontainer/Readers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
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
    LoadResult failure;
    // Sized from the file system, not from seeking: a directory or device has no useful length.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        failure.error = "cannot open file";
        return failure;
    }
    if (!std::filesystem::is_regular_file(status)) {
        failure.error = "not a regular file";
        return failure;
    }
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    std::ifstream file(path, std::ios::binary);
    if (ec || !file) {
        failure.error = "cannot open file";
        return failure;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(length, std::numeric_limits<std::size_t>::max())));
    } catch (const std::bad_alloc&) {
        failure.error = "file too large";
        return failure;
    }
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (std::size_t(file.gcount()) != bytes.size()) {
        failure.error = "cannot read file";
        return failure;
    }
    return tryLoad(bytes.data(), bytes.size());
}

TextureData loadFile(const std::string& path)
{
    return tryLoadFile(path).texture;
}

} // namespace texcontainer
