/*
 * Turns input file and environment failures into one-line messages, with an empty string for no
 * problem.
 */
#include "EnvironmentFile.h"

#include "renderer/Renderer.h"

#include <QFileInfo>

QString inputFileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {};
    return "cannot read " + path
        + (info.isDir() ? ": it is a folder" : info.exists() ? ": not a regular file" : ": no such file");
}

QString environmentLoadProblem(const Renderer &renderer)
{
    // environmentFiles is read with the index found in environmentMaps, so the two must stay in
    // step; the first error ends the search.
    for (std::size_t i = 0; i < renderer.environmentMaps.size(); ++i)
        if (!renderer.environmentMaps[i].loadError.empty())
            return "cannot load " + QString::fromStdString(renderer.environmentFiles[i]) + ": "
                + QString::fromStdString(renderer.environmentMaps[i].loadError);
    return {};
}
