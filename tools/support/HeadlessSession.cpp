#include "HeadlessSession.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdlib>

HeadlessSession::HeadlessSession() = default;

HeadlessSession::~HeadlessSession()
{
    context.doneCurrent();
}

bool HeadlessSession::start(int &argc, char *argv[], QString *error)
{
    // Without a display the X11 platform plugin aborts the process with a page of text; a tool
    // should rather fail with one line and exit code 1.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const char *display = std::getenv("DISPLAY");
    if ((!platform || !*platform) && (!display || !*display)) {
        *error = "no display to make an OpenGL context on (DISPLAY is not set; try xvfb-run -a)";
        return false;
    }
    app = std::make_unique<QGuiApplication>(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    std::string why;
    if (!context.create(&why)) {
        *error = QString::fromStdString(why);
        return false;
    }
    return true;
}
