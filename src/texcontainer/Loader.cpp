#include "texcontainer/Loader.h"

#include "texcontainer/Readers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace texcontainer {
namespace {

// The start of a file, read first: far more than any header (DDS with its extension is 148 bytes,
// KTX 64 and its key/value data), so a header that is refused is refused without reading the body.
constexpr std::size_t kHeaderBytes = 64 * 1024;

// Whether a reason says only that bytes are missing, so the rest of the file may hold them.
bool missingBytes(const std::string& reason)
{
    return reason.rfind("truncated", 0) == 0;
}

} // namespace

LoadResult tryLoad(const void* data, std::size_t size)
{
    LoadResult result;
    result.container = detectContainer(data, size);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bool ok = false;
    switch (result.container) {
    case Container::Dds: ok = detail::readDds(bytes, size, result.texture, result.error); break;
    case Container::Kmg: ok = detail::readKmg(bytes, size, result.texture, result.error); break;
    case Container::Ktx:
        ok = detail::readKtx(bytes, size, result.texture, result.error, result.formatNote);
        break;
    case Container::None: result.error = size == 0 ? "empty file" : "not a DDS, KMG or KTX 1 file"; break;
    }
    if (!ok) {
        result.texture = TextureData();
        result.formatNote.clear();
    }
    return result;
}

TextureData load(const void* data, std::size_t size)
{
    return tryLoad(data, size).texture;
}

std::optional<std::uintmax_t> inputFileSize(const std::string &path, std::string &error)
{
    // Sized from the file system, not from seeking: a directory or device has no useful length.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "cannot open file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot open file";
        return std::nullopt;
    }
    if (length > kMaxFileSize) {
        error = "file too large";
        return std::nullopt;
    }
    return length;
}

LoadResult tryLoadFile(const std::string &path)
{
    LoadResult failure;
    const std::optional<std::uintmax_t> size = inputFileSize(path, failure.error);
    if (!size)
        return failure;
    const std::uintmax_t length = *size;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        failure.error = "cannot open file";
        return failure;
    }
    const std::size_t head = std::min<std::size_t>(std::size_t(length), kHeaderBytes);
    std::vector<std::uint8_t> bytes(head);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(head));
    if (std::size_t(file.gcount()) != head) {
        failure.error = "cannot read file";
        return failure;
    }
    // The header first: a file that is no texture, or whose header is refused, is refused
    // without reading the rest.
    if (head == length)
        return tryLoad(bytes.data(), bytes.size());
    LoadResult fromHead = tryLoad(bytes.data(), bytes.size());
    if (fromHead.error.empty() || !missingBytes(fromHead.error))
        return fromHead;
    try {
        bytes.resize(std::size_t(length));
    } catch (const std::bad_alloc&) {
        failure.error = "file too large";
        return failure;
    }
    file.read(reinterpret_cast<char*>(bytes.data() + head), std::streamsize(bytes.size() - head));
    if (std::size_t(file.gcount()) != bytes.size() - head) {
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
