#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // No display needed: the offscreen platform keeps a cursor position of its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
