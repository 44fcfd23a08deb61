#include "app/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QSurfaceFormat>

int main(int argc, char *argv[])
{
    // Before the application object, so the viewport's context is created with it.
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setVersion(4, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    // data/ is looked up beside the executable, whatever the caller's working directory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    MainWindow window;
    window.show();
    return app.exec();
}
