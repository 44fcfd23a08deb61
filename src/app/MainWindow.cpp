#include "app/MainWindow.h"

MainWindow::MainWindow(QWidget *parent, const std::vector<std::string> &environmentFiles)
    : QMainWindow(parent)
{
    ui.setupUi(this);
    ui.openGLWidget->setEnvironmentFiles(environmentFiles);
    showMaximized();
}
