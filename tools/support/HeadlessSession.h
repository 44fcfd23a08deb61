#pragma once

#include "viewport/OffscreenContext.h"

#include <QString>

#include <memory>

class QGuiApplication;

// What a headless tool runs in: the GUI application object, the tool's own directory as the
// working directory (so data/ is found beside the executable, as the application finds it) and a
// current OpenGL 4.1 core context on an offscreen surface. Make user paths absolute before start().
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession &) = delete;
    HeadlessSession &operator=(const HeadlessSession &) = delete;

    // False with the reason in one line when there is no display or no suitable context.
    // `argc` must outlive the session.
    bool start(int &argc, char *argv[], QString *error);

private:
    std::unique_ptr<QGuiApplication> app;
    OffscreenContext context;
};
