/*
 * Starts a tool as a child process, waits for it and hands back its exit code and both output
 * streams as a ToolRun, whose methods then pick out lines by their prefix. Arguments go to the
 * process directly as Qt strings, or through /bin/sh when they are raw bytes. Both ways end in the
 * same helper, so the time limit and the exit code rules are shared.
 */
#include "ToolRun.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <sstream>
#include <vector>

namespace vantorel::test {

std::vector<std::string> ToolRun::ownErrors(const std::string &tool) const
{
    std::vector<std::string> lines;
    std::istringstream stream(err);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(tool + ": ", 0) == 0)
            lines.push_back(line);
    return lines;
}

std::string ToolRun::value(const std::string &name) const
{
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(name + ": ", 0) == 0)
            return line.substr(name.size() + 2);
    return {};
}

namespace {

ToolRun runProgram(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    const bool finished = process.waitForStarted() && process.waitForFinished(120000);
    if (!finished) {
        // kill() only sends the signal; the wait lets the process end before its output is read.
        process.kill();
        process.waitForFinished();
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    if (finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

QString toolPath(const QString &tool) { return QCoreApplication::applicationDirPath() + "/" + tool; }

} // namespace

ToolRun runTool(const QString &tool, const QStringList &arguments, const QProcessEnvironment &environment)
{
    return runProgram(toolPath(tool), arguments, environment);
}

ToolRun runToolWithBytes(const QString &tool, const std::vector<std::string> &arguments)
{
    // Through the shell, each byte an octal escape of printf's %b, so no byte passes as text.
    QString script = "exec \"$0\"";
    for (const std::string &argument : arguments) {
        script += " \"$(printf '%b' '";
        for (const unsigned char byte : argument) {
            // Backslash, 0, three octal digits and the terminator fill the six characters: byte
            // 0xff becomes \0377.
            char escape[6];
            std::snprintf(escape, sizeof escape, "\\0%03o", byte);
            script += escape;
        }
        script += "')\"";
    }
    // The first operand after the script becomes $0, and exec replaces the shell, so the exit code
    // is the tool's own.
    return runProgram("/bin/sh", {"-c", script, toolPath(tool)});
}

} // namespace vantorel::test
