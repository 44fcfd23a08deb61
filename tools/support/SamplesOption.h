#pragma once

#include "ToolCommandLine.h"

#include <optional>

// `--samples N`, shared by the tools that draw frames: the same spelling, range and error.
QCommandLineOption samplesOption(unsigned defaultSamples, const QString &meaning);
// The option's value, 1 to Renderer::kMaxSamples; empty, with the usage error written, when it is
// not one.
std::optional<unsigned> samplesValue(const ToolCommandLine &cli);
