#pragma once

#include "ToolCommandLine.h"

#include "renderer/Renderer.h"

#include <optional>

// `--aa none|fxaa`, shared by the tools that draw frames: the same spelling, default and error.
QCommandLineOption antiAliasingOption();
// The option's value; empty, with the usage error written (as ToolCommandLine::intValue does),
// when it names no method.
std::optional<Renderer::AntiAliasing> antiAliasingValue(const ToolCommandLine &cli);
