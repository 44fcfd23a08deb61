#pragma once

#include <QString>

class Renderer;

// "cannot read PATH: no such file" (": it is a folder", ": not a regular file") for an input file;
// empty when it is a file. Asked before the set-up, so the common mistake costs no OpenGL work.
QString inputFileProblem(const QString &path);

// After a failed set-up: "cannot load PATH: reason" for the first environment the renderer could
// not load (a file that is no cube map or panorama, a damaged one); empty when both loaded.
QString environmentLoadProblem(const Renderer &renderer);
