/*
 * Declares the --samples option with a default and meaning chosen by the calling tool, and reads
 * it back as a count within the renderer's limit.
 */
#include "SamplesOption.h"

#include "renderer/Renderer.h"

QCommandLineOption samplesOption(unsigned defaultSamples, const QString &meaning)
{
    return {"samples",
            QString("%1 Each sample draws the frame with the projection moved by a sub-pixel jitter; 1 to %2, 1 "
                    "draws a single frame (default %3).")
                .arg(meaning)
                .arg(Renderer::kMaxSamples)
                .arg(defaultSamples),
            "N", QString::number(defaultSamples)};
}

std::optional<unsigned> samplesValue(const ToolCommandLine &cli)
{
    bool ok = false;
    const QString text = cli.parser.value("samples");
    const unsigned value = text.toUInt(&ok);
    // toUInt rejects "-3", "2.5" and "abc" through ok, while "0" parses and is caught by the lower
    // bound.
    if (!ok || value < 1 || value > Renderer::kMaxSamples) {
        cli.usage(
            QString("--samples must be a whole number from 1 to %1, not %2").arg(Renderer::kMaxSamples).arg(text));
        return std::nullopt;
    }
    return value;
}
