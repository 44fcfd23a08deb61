#pragma once

#include "assets/ModelImport.h"
#include "renderer/Environment.h"
#include "renderer/Renderer.h"

#include <QString>

#include <memory>
#include <vector>

// What `vantorel`'s command line changes in the viewport. The defaults are the scene's own: nothing
// changes without an option.
struct ViewportOptions {
    // In place of environments 0 and 1, in that order: read, and so checked, before the window.
    std::vector<EnvironmentData> environments;
    // In the ray pistol's place: read, and so checked, before the window.
    std::unique_ptr<ModelImport> model;
    Renderer::AntiAliasing antiAliasing = Renderer::AntiAliasing::Fxaa;
    // Frames a resting view averages (docs/post-processing.md); 1, every frame drawn on its own.
    unsigned samples = 1;
    // Frame and precompute times for the status bar (GLWidget::statsChanged).
    bool stats = false;
    // Where F12 writes its pictures: the folder the user started the program from. Empty: the
    // working directory.
    QString saveFolder;
};
