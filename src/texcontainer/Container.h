#pragma once

#include <cstddef>

namespace texcontainer {

enum class Container { None, Dds, Kmg, Ktx };

// "DDS", "KMG", "KTX"; "none" for Container::None.
const char *containerName(Container container);

// The container whose signature starts the bytes, tried in the order DDS, KMG, KTX 1.
// A KTX 2 file is not recognised.
Container detectContainer(const void *data, std::size_t size);

} // namespace texcontainer
