#pragma once

#include "ToolCommandLine.h"

#include <optional>

// `--lod on|off`, shared by the tools that draw frames: on (the default, as the application)
// draws each object at the coarsest level of detail its view allows, off every mesh whole.
QCommandLineOption levelOfDetailOption();
// The option's value; empty, with the usage error written (as ToolCommandLine::intValue does),
// when it is neither on nor off.
std::optional<bool> levelOfDetailValue(const ToolCommandLine &cli);
