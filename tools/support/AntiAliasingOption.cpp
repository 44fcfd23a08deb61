/*
 * Declares the --aa option and turns its text into the renderer's enum; the comparison is
 * case-sensitive, so "FXAA" gets the usage error, and the default "fxaa" covers an absent option.
 */
#include "AntiAliasingOption.h"

QCommandLineOption antiAliasingOption()
{
    return {"aa", "Anti-aliasing after the tone map: fxaa or none (default fxaa; none writes the tone map straight out).", "none|fxaa",
            "fxaa"};
}

std::optional<Renderer::AntiAliasing> antiAliasingValue(const ToolCommandLine &cli)
{
    const QString value = cli.parser.value("aa");
    if (value == "fxaa")
        return Renderer::AntiAliasing::Fxaa;
    if (value == "none")
        return Renderer::AntiAliasing::None;
    cli.usage("--aa must be none or fxaa, not " + value);
    return std::nullopt;
}
