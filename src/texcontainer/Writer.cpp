/*
 * Encodes a texture completely in memory, then hands the bytes to writeFileAtomically. The
 * overload without a container picks one from the extension and forwards to the other.
 */
#include "texcontainer/Writer.h"

#include "texcontainer/OutputFiles.h"

#include <algorithm>
#include <cctype>

namespace texcontainer {
namespace {

bool endsWith(const std::string &path, const char *extension)
{
    const std::string ext(extension);
    // Keeps path.end() - ext.size() from pointing before the start of a short path.
    if (path.size() < ext.size())
        return false;
    // tolower is undefined for negative values other than EOF, and plain char may be signed, hence
    // the casts.
    return std::equal(ext.begin(), ext.end(), path.end() - ext.size(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

bool saveFile(const TextureData &texture, const std::string &path, Container container)
{
    std::vector<std::uint8_t> bytes;
    switch (container) {
    case Container::Dds: bytes = saveDds(texture); break;
    case Container::Kmg: bytes = saveKmg(texture); break;
    case Container::Ktx: bytes = saveKtx(texture); break;
    case Container::None: break;
    }
    // Covers Container::None as well as an encoder that returned no bytes.
    if (bytes.empty())
        return false;
    std::string error;
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool saveFile(const TextureData &texture, const std::string &path)
{
    if (endsWith(path, ".dds"))
        return saveFile(texture, path, Container::Dds);
    if (endsWith(path, ".kmg"))
        return saveFile(texture, path, Container::Kmg);
    if (endsWith(path, ".ktx"))
        return saveFile(texture, path, Container::Ktx);
    return false;
}

} // namespace texcontainer
