#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the lines of an expanded text came from: the files by source-string number (the top file
// 0, the others in the order first met, as the top path and the directives spell them) and runs of
// lines that follow each other in one file.
struct SourceMap {
    struct Run {
        int firstLine; // in the expanded text, from 1
        int file; // source-string number
        int fileLine; // the first line's number in its file
    };
    struct Place {
        std::string_view file;
        int line;
    };

    // The file and line of the expanded text's `line`.
    std::optional<Place> place(int line) const;
    // A compiler's info log with each message's "STRING:LINE" ("0:12(5): ", "ERROR: 0:12: ") or
    // "STRING(LINE)" ("0(12) : ") told as the file and its line.
    std::string nameLines(std::string_view log) const;

    std::vector<std::string> files;
    std::vector<Run> runs;
};
