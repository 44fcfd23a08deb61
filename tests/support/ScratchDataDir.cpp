#include "support/ScratchDataDir.h"

#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vantorel::test {

ScratchDataDir::ScratchDataDir(const std::vector<std::string> &leaveOut)
    : previous(QDir::currentPath())
{
    const QDir source(QString::fromStdString(dataDir()));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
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
    QDir::setCurrent(previous);
}

void ScratchDataDir::write(const std::string &relativePath, const std::string &contents)
{
    const QString target = dir.path() + "/data/" + QString::fromStdString(relativePath);
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents.data(), qint64(contents.size()));
}

} // namespace vantorel::test
