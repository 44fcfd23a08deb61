/*
 * Translates line numbers of an expanded shader text back to the source files they came from.
 * nameLines() walks a compiler log line by line, parses the position at the start of each and asks
 * place() for the file and line. Both rely on runs being in ascending order of firstLine.
 */
#include "gpu/SourceMap.h"

#include <algorithm>

std::optional<SourceMap::Place> SourceMap::place(int line) const
{
    const auto after = std::upper_bound(runs.begin(), runs.end(), line,
                                        [](int value, const Run &run) { return value < run.firstLine; });
    if (line < 1 || after == runs.begin())
        return std::nullopt;
    const Run &run = *(after - 1);
    return Place{files[std::size_t(run.file)], run.fileLine + (line - run.firstLine)};
}

std::string SourceMap::nameLines(std::string_view log) const
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The nine-digit cap keeps std::stoi below within int.
    const auto digitsAt = [&](std::string_view text, std::size_t pos) {
        std::size_t end = pos;
        while (end < text.size() && end - pos < 9 && isDigit(text[end]))
            ++end;
        return end - pos;
    };
    std::string named;
    named.reserve(log.size());
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find('\n', pos);
        end = end == std::string_view::npos ? log.size() : end + 1;
        std::string_view line = log.substr(pos, end - pos);
        pos = end;
        for (std::string_view severity : {"ERROR: ", "WARNING: "}) {
            if (line.substr(0, severity.size()) == severity) {
                named += severity;
                line.remove_prefix(severity.size());
            }
        }
        // "STRING:LINE" or "STRING(LINE)": the string number is left out, the line finds the file.
        const std::size_t stringDigits = digitsAt(line, 0);
        const bool separated =
            stringDigits > 0 && stringDigits < line.size() && (line[stringDigits] == ':' || line[stringDigits] == '(');
        const std::size_t lineDigits = separated ? digitsAt(line, stringDigits + 1) : 0;
        std::optional<Place> found;
        if (lineDigits > 0)
            found = place(std::stoi(std::string(line.substr(stringDigits + 1, lineDigits))));
        if (found) {
            named += found->file;
            named += line[stringDigits];
            named += std::to_string(found->line);
            line.remove_prefix(stringDigits + 1 + lineDigits);
        }
        named += line;
    }
    return named;
}
