#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace vantorel::test {

// A copy of the real data/ folder made of symbolic links, in a temporary directory that becomes the
// working directory while this object lives. Files can be left out or replaced to simulate a broken
// installation without touching the real one.
class ScratchDataDir {
public:
    explicit ScratchDataDir(const std::vector<std::string> &leaveOut = {});
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir &) = delete;
    ScratchDataDir &operator=(const ScratchDataDir &) = delete;

    // Replaces data/<relativePath> with the given text.
    void write(const std::string &relativePath, const std::string &contents);
    // Replaces data/<relativePath> with a FIFO, or with a symbolic link to `target`.
    void makeFifo(const std::string &relativePath);
    void link(const std::string &relativePath, const QString &target);
    QString root() const { return dir.path(); }

private:
    // data/<relativePath>, emptied for a new file, its folder made.
    QString replace(const std::string &relativePath) const;

    QTemporaryDir dir;
    QString previous;
};

} // namespace vantorel::test
