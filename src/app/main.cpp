#include "app/MainWindow.h"
#include "viewport/SurfaceFormat.h"

#include <QApplication>
#include <QDir>
#include <QSurfaceFormat>

int main(int argc, char *argv[])
{
    // Before the application object, so the viewport's context is created with it.
    QSurfaceFormat::setDefaultFormat(viewportSurfaceFormat());

    QApplication app(argc, argv);
    // data/ is looked up beside the executable, whatever the caller's working directory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    MainWindow window;
    window.show();
    return app.exec();
}
