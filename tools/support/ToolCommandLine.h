#pragma once

#include <QCommandLineParser>
#include <QMap>
#include <QString>

#include <optional>
#include <string>

// The command line every tool shares: options declared on `parser`, --help, one-line
// errors prefixed with the tool's name, and the exit codes 0 (done), 1 (failed), 2 (usage).
class ToolCommandLine {
public:
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    ToolCommandLine(const char *toolName, const QString &description);
    ToolCommandLine(const ToolCommandLine &) = delete;
    ToolCommandLine &operator=(const ToolCommandLine &) = delete;

    // What a tool takes besides its options: `count` arguments, or at least that many with
    // `orMore`, and the usage error when there are fewer.
    struct Positionals {
        int count = 0;
        bool orMore = false;
        const char *missing = "";
    };

    // An option that may be given up to `most` times; every other option that takes a value may be
    // given once (a second --size would silently replace the first). Before parse().
    void allowRepeated(const QString &option, int most);

    // Parses argv and checks the positional arguments. Returns an exit code when the tool should
    // stop now (help printed: 0, usage error: 2), nothing to go on. Works without a display: the
    // application object of the tool is made only afterwards.
    std::optional<int> parse(int argc, char *argv[], const Positionals &positionals);
    // For a tool that takes options alone.
    std::optional<int> parse(int argc, char *argv[]);

    // "tool: message (see --help)" on stderr; returns 2.
    int usage(const QString &message) const;
    // "tool: message" on stderr; returns 1.
    int fail(const QString &message) const;
    // "tool: cannot write PATH: reason" for an OutputFiles error; returns 1.
    int failWrite(const std::string &error) const;
    // One line on stdout, flushed at once so a caller sees long work progress.
    static void progress(const QString &line);

    // The option's value as a whole number of at least `minimum`. When it is not one: empty, and the
    // usage error "--option must be a whole number of at least N, not VALUE" written.
    std::optional<int> intValue(const QString &option, int minimum) const;
    // A path given on the command line, made absolute against the caller's working directory
    // (the tools later move to their own directory to find data/).
    static QString absolutePath(const QString &path);

    // Why a program that opens a window or an OpenGL context cannot, asked before the toolkit's
    // GUI object is made (without a display the X11 platform plugin aborts the process with a
    // page of text): "no display ..." in one line; empty when there may be one.
    static QString displayProblem();
    // Qt wants a private runtime folder and warns on every start without XDG_RUNTIME_DIR (in a
    // container, over ssh, in CI). Where it is unset: the folder Qt itself falls back to,
    // <temp>/runtime-<user>, made with mode 0700 and used when it is ours and private; otherwise
    // nothing changes and Qt says so. Before the toolkit's GUI object is made.
    static void provideRuntimeFolder();

    QCommandLineParser parser;
    // Printed by --help after the options.
    QString helpEnd;

private:
    const char *toolName;
    QMap<QString, int> repeatable;
};
