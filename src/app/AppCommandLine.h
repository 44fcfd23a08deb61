#pragma once

#include "ToolCommandLine.h"

#include "viewport/ViewportOptions.h"

#include <optional>

// vantorel's command line, and the files it names read before any window exists: --help and
// usage errors need no display, and a file that cannot be used is one line naming it and why,
// exit code 1, and no window. The tools' spelling, messages and exit codes.
class AppCommandLine {
public:
    AppCommandLine();

    // An exit code when the process should stop now: --help printed (0), a usage error (2).
    std::optional<int> parse(int argc, char *argv[]);
    // Checks that there is a display, then opens and reads every file the options name, so a
    // bad one stops the start here; exit code 1 with the one-line error then. What was read
    // goes into `viewport`.
    std::optional<int> readFiles();

    ViewportOptions viewport;

private:
    ToolCommandLine cli;
};
