#include "ToolCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

ToolCommandLine::ToolCommandLine(const char *name, const QString &description) : toolName(name)
{
    parser.setApplicationDescription(description);
    // Not addHelpOption(): its --help-all lists Qt's own options, which the tools do not take.
    parser.addOption({{"h", "help"}, "Shows this help."});
}

std::optional<int> ToolCommandLine::parse(int argc, char *argv[], const Positionals &positionals)
{
    // QCommandLineParser takes the program name from the application object, and the tool's
    // QGuiApplication needs a display: a core application serves for parsing and help alone.
    // The usage line names the tool, not the path it was started by.
    std::string name = toolName;
    std::vector<char *> args(argv, argv + argc);
    if (!args.empty())
        args[0] = name.data();
    int coreArgc = argc;
    QCoreApplication core(coreArgc, args.data());
    // Qt decodes the arguments as UTF-8 text: bytes that are not become U+FFFD, so a file name with
    // them would name another file, and an output would be written under that name.
    for (int i = 1; i < argc; ++i)
        if (const QString text = QString::fromLocal8Bit(argv[i]); text.toLocal8Bit() != QByteArray(argv[i]))
            return usage(QString("argument %1 (%2) is not valid UTF-8").arg(QString::number(i), text));
    if (!parser.parse(core.arguments())) {
        QString error = parser.errorText();
        if (error.endsWith('.'))
            error.chop(1);
        return usage(error);
    }
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        if (!helpEnd.isEmpty())
            std::fputs(qPrintable("\n" + helpEnd), stdout);
        return kDone;
    }
    QStringList seen = parser.optionNames();
    seen.removeDuplicates();
    for (const QString &option : seen) {
        const int most = repeatable.value(option, 1);
        if (parser.values(option).size() > most)
            return usage(most == 1 ? QString("--%1 is given more than once").arg(option)
                                   : QString("--%1 is given at most %2").arg(option, most == 2 ? "twice" : QString("%1 times").arg(most)));
    }
    const QStringList positional = parser.positionalArguments();
    if (!positionals.orMore && positional.size() > positionals.count)
        return usage("unexpected argument " + positional[positionals.count]);
    if (positional.size() < positionals.count)
        return usage(positionals.missing);
    return std::nullopt;
}

void ToolCommandLine::allowRepeated(const QString &option, int most) { repeatable[option] = most; }

std::optional<int> ToolCommandLine::parse(int argc, char *argv[]) { return parse(argc, argv, Positionals{}); }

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

QString ToolCommandLine::displayProblem()
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char *value = std::getenv(name); value && *value)
            return {};
    return "no display to make an OpenGL context on (DISPLAY is not set; try xvfb-run -a)";
}

void ToolCommandLine::provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray user = qgetenv("USER");
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-"
        + (user.isEmpty() ? QByteArray::number(qulonglong(getuid())) : user);
    mkdir(folder.constData(), 0700); // fails harmlessly when it exists
    struct stat info {};
    if (lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
        && (info.st_mode & 077) == 0)
        qputenv("XDG_RUNTIME_DIR", folder);
}

QString ToolCommandLine::absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}
