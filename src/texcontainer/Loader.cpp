#include "texcontainer/Loader.h"

#include "texcontainer/Readers.h"

#include <filesystem>

namespace texcontainer {
namespace {

// Whether a reason says only that bytes are missing, so the rest of the file may hold them.
bool missingBytes(const std::string &reason)
{
    return reason.rfind("truncated", 0) == 0;
}

} // namespace

LoadResult tryLoad(const void *data, std::size_t size)
{
    LoadResult result;
    result.container = detectContainer(data, size);
    const auto *bytes = static_cast<const std::uint8_t *>(data);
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

TextureData load(const void *data, std::size_t size)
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
    InputFile file;
    LoadResult failure;
    if (!file.open(path, failure.error))
        return failure;
    return tryLoadInput(file);
}

LoadResult tryLoadInput(InputFile &file)
{
    // The header first: a file that is no texture, or whose header is refused, is refused
    // without reading the rest.
    if (file.whole())
        return tryLoad(file.bytes().data(), file.bytes().size());
    LoadResult fromHead = tryLoad(file.bytes().data(), file.bytes().size());
    if (fromHead.error.empty() || !missingBytes(fromHead.error))
        return fromHead;
    LoadResult failure;
    if (!file.readRest(failure.error))
        return failure;
    return tryLoad(file.bytes().data(), file.bytes().size());
}

TextureData loadFile(const std::string &path)
{
    return tryLoadFile(path).texture;
}

} // namespace texcontainer
