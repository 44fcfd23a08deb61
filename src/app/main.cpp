#include "app/AppCommandLine.h"
#include "app/MainWindow.h"

#include "ToolCommandLine.h"
#include "viewport/SurfaceFormat.h"

#include <QApplication>
#include <QDir>
#include <QSurfaceFormat>

#include <utility>

int main(int argc, char *argv[])
{
    // Options and files first: none of it needs the display, and nothing opens for a bad one.
    AppCommandLine commandLine;
    if (const std::optional<int> code = commandLine.parse(argc, argv))
        return *code;
    if (const std::optional<int> code = commandLine.readFiles())
        return *code;

    // Before the application object, so the viewport's context is created with it.
    QSurfaceFormat::setDefaultFormat(viewportSurfaceFormat());

    ToolCommandLine::provideRuntimeFolder();
    QApplication app(argc, argv);
    // F12's pictures go where the user started us; data/ is looked up beside the executable.
    commandLine.viewport.saveFolder = QDir::currentPath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    MainWindow window(nullptr, std::move(commandLine.viewport));
    window.show();
    return app.exec();
}
