/*
 * Recognises a texture container by comparing its leading bytes with known signatures, so a match
 * says nothing about whether the rest of the header is valid.
 */
#include "texcontainer/Container.h"

#include "texcontainer/Signatures.h"

#include <cstring>

namespace texcontainer {

const char *containerName(Container container)
{
    switch (container) {
    case Container::Dds: return "DDS";
    case Container::Kmg: return "KMG";
    case Container::Ktx: return "KTX";
    case Container::None: break;
    }
    // None and values outside the enumerators end here, so the result is never null.
    return "none";
}

Container detectContainer(const void *data, std::size_t size)
{
    if (!data)
        return Container::None;
    // The size test comes first so that memcmp never reads past a short buffer.
    if (size >= sizeof(detail::kDdsMagic) && std::memcmp(data, detail::kDdsMagic, sizeof(detail::kDdsMagic)) == 0)
        return Container::Dds;
    if (size >= sizeof(detail::kKmgIdentifier)
        && std::memcmp(data, detail::kKmgIdentifier, sizeof(detail::kKmgIdentifier)) == 0)
        return Container::Kmg;
    if (size >= sizeof(detail::kKtxIdentifier)
        && std::memcmp(data, detail::kKtxIdentifier, sizeof(detail::kKtxIdentifier)) == 0)
        return Container::Ktx;
    return Container::None;
}

} // namespace texcontainer
