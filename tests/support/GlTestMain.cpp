#include "ToolCommandLine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ToolCommandLine::provideRuntimeFolder(); // as the programs do: no warning without XDG_RUNTIME_DIR
    QApplication app(argc, argv);
    // As the application does: relative data/ paths resolve beside the executable.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return RUN_ALL_TESTS();
}
