#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <string>
#include <vector>

namespace vantorel::test {

// What a run of one of the built tools gave: its exit code (-1 when it crashed or hung) and
// everything it printed.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    // The lines of stderr that the tool wrote itself ("vantorel-xxx: ..."), not the debug log.
    std::vector<std::string> ownErrors(const std::string &tool) const;
    // The rest of the stdout line that starts with "name: "; empty when there is none.
    std::string value(const std::string &name) const;
};

// Runs build/bin/<tool> with the arguments and waits for it (two minutes at most).
ToolRun runTool(const QString &tool, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
// The same with arguments given as bytes, which need not be UTF-8 text as QProcess's are.
ToolRun runToolWithBytes(const QString &tool, const std::vector<std::string> &arguments);

} // namespace vantorel::test
