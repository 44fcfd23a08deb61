#pragma once

#include "texcontainer/Container.h"
#include "texcontainer/DdsWriter.h"
#include "texcontainer/KmgWriter.h"
#include "texcontainer/KtxWriter.h"
#include "texcontainer/TextureData.h"

#include <string>

namespace texcontainer {

// Writes the texture in the given container; false for an empty texture, Container::None or a
// file that cannot be written (then nothing is left at `path`: see OutputFiles).
bool saveFile(const TextureData &texture, const std::string &path, Container container);
// The container from the extension: ".dds", ".kmg" or ".ktx" (any letter case).
bool saveFile(const TextureData &texture, const std::string &path);

} // namespace texcontainer
