#pragma once

#include "ToolCommandLine.h"

#include "assets/ModelImport.h"

#include <memory>
#include <optional>

// `--model FILE`, shared by the tools that draw the scene: a user's model in the ray pistol's place.
QCommandLineOption modelOption();
// The model the option names, read (and its images decoded) before any OpenGL context exists;
// null when the option is absent. An exit code when the tool should stop: 2 for an empty name,
// 1 with "tool: cannot load model PATH: reason" for a file that cannot be used.
// 2 for `--model` given with an empty name, before anything is read; nothing otherwise.
std::optional<int> checkModelOption(const ToolCommandLine &cli);
std::optional<int> readModelOption(const ToolCommandLine &cli, std::unique_ptr<ModelImport> &model);
