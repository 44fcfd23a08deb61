#pragma once

// Writes every generated file of the demonstration scene below an output folder (the folder
// that holds data/, i.e. the executable's directory): environments, meshes and material textures.

#include <functional>
#include <string>
#include <vector>

namespace scenegen {

// Paths relative to the output folder, in the order they are written.
const std::vector<std::string> &generatedFiles();

// Writes all files; `progress` receives one line per file. False (with the reason in `error`)
// when a file cannot be written.
bool generateScene(const std::string &outputDir, const std::function<void(const std::string &)> &progress,
                   std::string &error);

} // namespace scenegen
