#include "ToolCommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

ToolCommandLine::ToolCommandLine(const char *name, const QString &description) : toolName(name)
{
    parser.setApplicationDescription(description);
    // Not addHelpOption(): its --help-all lists Qt's own options, which the tools do not take.
    parser.addOption({{"h", "help"}, "Shows this help."});
}

std::optional<int> ToolCommandLine::parse(int argc, char *argv[], int positionalCount)
{
    // QCommandLineParser takes the program name from the application object, and the tool's
    // QGuiApplication needs a display: a core application serves for parsing and help alone.
    int coreArgc = argc;
    QCoreApplication core(coreArgc, argv);
    if (!parser.parse(core.arguments())) {
        QString error = parser.errorText();
        if (error.endsWith('.'))
            error.chop(1);
        return usage(error);
    }
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kDone;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > positionalCount)
        return usage("unexpected argument " + positional[positionalCount]);
    if (positional.size() < positionalCount)
        return usage(positionalCount == 1 ? QString("one input file is required")
                                          : QString("%1 arguments are required").arg(positionalCount));
    return std::nullopt;
}

int ToolCommandLine::usage(const QString &message) const
{
    std::fprintf(stderr, "%s: %s (see --help)\n", toolName, qPrintable(message));
    return kUsage;
}

int ToolCommandLine::fail(const QString &message) const
{
    std::fprintf(stderr, "%s: %s\n", toolName, qPrintable(message));
    return kFailed;
}

int ToolCommandLine::failWrite(const std::string &error) const
{
    return fail("cannot write " + QString::fromStdString(error));
}

void ToolCommandLine::progress(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

std::optional<int> ToolCommandLine::intValue(const QString &option, int minimum) const
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < minimum) {
        usage(QString("--%1 must be a whole number of at least %2, not %3")
                  .arg(option, QString::number(minimum), parser.value(option)));
        return std::nullopt;
    }
    return value;
}

QString ToolCommandLine::absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}
