#include "app/MainWindow.h"

MainWindow::MainWindow(QWidget *parent, const std::vector<std::string> &environmentFiles,
                       std::shared_ptr<ModelImport> model)
    : QMainWindow(parent)
{
    ui.setupUi(this);
    ui.openGLWidget->setEnvironmentFiles(environmentFiles);
    ui.openGLWidget->setModel(std::move(model));
    showMaximized();
}
