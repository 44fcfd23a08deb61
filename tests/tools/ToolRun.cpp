#include "ToolRun.h"

#include <QCoreApplication>
#include <QProcess>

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

ToolRun runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + "/" + tool, arguments);
    ToolRun run;
    const bool finished = process.waitForStarted() && process.waitForFinished(120000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    if (finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

} // namespace vantorel::test
