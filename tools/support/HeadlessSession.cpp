/*
 * Checks for a display, then makes the application object, moves to its folder and creates the
 * context, stopping with a message at the first failure.
 */
#include "HeadlessSession.h"

#include "ToolCommandLine.h"

#include <QDir>
#include <QGuiApplication>

// Defined here, where QGuiApplication is a complete type, as the unique_ptr member needs.
HeadlessSession::HeadlessSession() = default;

HeadlessSession::~HeadlessSession()
{
    context.doneCurrent();
}

bool HeadlessSession::start(int &argc, char *argv[], QString *error)
{
    // A tool fails with one line and exit code 1 where the toolkit would abort.
    if (const QString problem = ToolCommandLine::displayProblem(); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    ToolCommandLine::provideRuntimeFolder();
    app = std::make_unique<QGuiApplication>(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    std::string why;
    if (!context.create(&why)) {
        *error = QString::fromStdString(why);
        return false;
    }
    return true;
}
