/*
 * Declares the --lod option and reads it as a bool; the text must match exactly, so "ON" or "1"
 * gets the usage error and an empty optional, not false.
 */
#include "LevelOfDetailOption.h"

QCommandLineOption levelOfDetailOption()
{
    return {"lod",
            "Levels of detail: on draws each object at the coarsest level whose error stays within half a pixel, "
            "off every mesh whole (default on, as the application).",
            "on|off", "on"};
}

std::optional<bool> levelOfDetailValue(const ToolCommandLine &cli)
{
    const QString value = cli.parser.value("lod");
    if (value == "on")
        return true;
    if (value == "off")
        return false;
    cli.usage("--lod must be on or off, not " + value);
    return std::nullopt;
}
