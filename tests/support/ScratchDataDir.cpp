/*
 * Builds a throwaway data/ tree of links and makes its parent the working directory, so that
 * relative data/ paths resolve into it. Later changes go through replace(), which clears the path
 * before something new is created there.
 */
#include "support/ScratchDataDir.h"

#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace vantorel::test {

ScratchDataDir::ScratchDataDir(const std::vector<std::string> &leaveOut)
    : previous(QDir::currentPath())
{
    const QDir source(QString::fromStdString(dataDir()));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        // Entries of leaveOut must equal the path relative to data/ exactly; a folder name leaves
        // nothing out.
        if (std::find(leaveOut.begin(), leaveOut.end(), relative.toStdString()) != leaveOut.end())
            continue;
        const QString target = dir.path() + "/data/" + relative;
        QDir().mkpath(QFileInfo(target).path());
        QFile::link(file, target);
    }
    QDir::setCurrent(dir.path());
}

ScratchDataDir::~ScratchDataDir()
{
    // The working directory moves back before the member dir removes the temporary folder.
    QDir::setCurrent(previous);
}

QString ScratchDataDir::replace(const std::string &relativePath) const
{
    const QString target = dir.path() + "/data/" + QString::fromStdString(relativePath);
    QDir().mkpath(QFileInfo(target).path());
    // This removes the link itself; opening it for writing would otherwise change the real data
    // file.
    QFile::remove(target);
    return target;
}

void ScratchDataDir::makeFifo(const std::string &relativePath)
{
    ::mkfifo(QFile::encodeName(replace(relativePath)).constData(), 0600);
}

void ScratchDataDir::link(const std::string &relativePath, const QString &target)
{
    QFile::link(target, replace(relativePath));
}

void ScratchDataDir::write(const std::string &relativePath, const std::string &contents)
{
    QFile file(replace(relativePath));
    if (file.open(QIODevice::WriteOnly))
        file.write(contents.data(), qint64(contents.size()));
}

} // namespace vantorel::test
