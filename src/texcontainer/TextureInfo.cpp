/*
 * Reports on texture files as plain text, with a checksum for each image so that texel differences
 * show up. printTextureFiles loads the paths one by one and hands each loaded texture to
 * printTextureInfo, which walks its images and hashes them with fnv1a64. Reports and errors go to
 * separate streams.
 */
#include "texcontainer/TextureInfo.h"

#include "texcontainer/Loader.h"

#include <cstdio>
#include <ostream>

namespace texcontainer {

std::uint64_t fnv1a64(const void *data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    // The XOR comes before the multiplication, which is what makes this FNV-1a and not FNV-1. The
    // product wraps modulo 2^64 by design, and zero bytes of input return the starting value.
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void printTextureInfo(std::ostream &out, const std::string &path, Container container, const TextureData &texture,
    const std::string &formatNote)
{
    const Extent e = texture.extent();
    out << "file: " << path << '\n'
        << "container: " << containerName(container) << '\n'
        << "target: " << targetName(texture.target()) << '\n'
        << "format: " << formatName(texture.format())
        << (formatNote.empty() ? std::string() : " (" + formatNote + ")") << '\n'
        << "extent: " << e.x << ' ' << e.y << ' ' << e.z << '\n'
        << "layers: " << texture.layers() << '\n'
        << "faces: " << texture.faces() << '\n'
        << "levels: " << texture.levels() << '\n';
    for (std::uint32_t layer = 0; layer < texture.layers(); ++layer) {
        for (std::uint32_t face = 0; face < texture.faces(); ++face) {
            for (std::uint32_t level = 0; level < texture.levels(); ++level) {
                const std::size_t size = texture.imageSize(level);
                // Sixteen hex digits and the terminating null.
                char checksum[17];
                std::snprintf(checksum, sizeof checksum, "%016llx",
                    static_cast<unsigned long long>(fnv1a64(texture.data(layer, face, level), size)));
                out << "image: " << layer << ' ' << face << ' ' << level << ' ' << size << ' ' << checksum << '\n';
            }
        }
    }
}

int printTextureFiles(const std::vector<std::string> &paths, std::ostream &out, std::ostream &err)
{
    int status = 0;
    for (const std::string &path : paths) {
        const LoadResult result = tryLoadFile(path);
        // The empty texture, not the error text, decides failure. A failed file sets the exit
        // status but does not stop the remaining paths.
        if (result.texture.empty()) {
            err << "error: " << path << ": " << result.error << '\n';
            status = 1;
            continue;
        }
        printTextureInfo(out, path, result.container, result.texture, result.formatNote);
    }
    return status;
}

} // namespace texcontainer
