#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace vantorel::test {

// A scratch folder that tests fill with small fixture files; removed with the object.
class FixtureTree {
public:
    FixtureTree() = default;
    FixtureTree(const FixtureTree &) = delete;
    FixtureTree &operator=(const FixtureTree &) = delete;

    bool valid() const { return dir.isValid(); }

    // Absolute path of `relative` inside the tree.
    std::string path(const std::string &relative) const
    {
        return QDir::cleanPath(dir.path() + '/' + QString::fromStdString(relative)).toStdString();
    }

    // Writes `content` byte for byte, creating parent folders; returns the absolute path.
    std::string write(const std::string &relative, const std::string &content) const
    {
        const std::string full = path(relative);
        const QString qfull = QString::fromStdString(full);
        QDir().mkpath(QFileInfo(qfull).absolutePath());
        QFile file(qfull);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content.data(), qint64(content.size()));
        return full;
    }

    std::string mkdir(const std::string &relative) const
    {
        const std::string full = path(relative);
        QDir().mkpath(QString::fromStdString(full));
        return full;
    }

private:
    QTemporaryDir dir;
};

} // namespace vantorel::test
