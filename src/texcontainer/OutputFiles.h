#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace texcontainer {

// Files written all or nothing. add() writes each file's bytes to a temporary file beside its
// target and closes it; commit() puts every one in place. A target is never seen half written,
// and when anything fails (a full disk, a folder that cannot be written, a rename refused half way)
// every target holds what it held before, no temporary file is left, and no folder that
// createFolder() made stays behind; the same when the object is destroyed uncommitted, and when
// SIGINT, SIGTERM or SIGHUP ends the process before commit() (their default action is kept, after
// the temporary files are removed).
//
// A target that is a symbolic link is written through: the file it names is replaced, the link
// stays. New files get the mode 0666 less the process's umask, as open() would give them.
class OutputFiles {
public:
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    // Makes the folder and any missing folders above it; those made are removed again unless
    // commit() succeeds. False with `error` ("PATH: reason") when one cannot be made.
    bool createFolder(const std::string &path, std::string &error);
    // False with `error` ("PATH: reason") when the bytes could not be written and closed, or the
    // target exists and is not a regular file (a folder, a device).
    bool add(const std::string &path, const void *data, std::size_t size, std::string &error);
    // Puts the files added in place: each previous target is first kept aside as a hard link (or,
    // where the file system has none, renamed aside), then every temporary file is renamed over
    // its target, then the previous files are dropped. When a step fails, the targets renamed
    // already get their previous files back (or are removed when there were none).
    bool commit(std::string &error);

    // A target that add() would refuse before anything is written; "" when it may be written.
    static std::string targetProblem(const std::string &path);
    // The file that writing `path` replaces: its symbolic links followed (a link to nothing names
    // the file it would make); `path` itself when a link cannot be read.
    static std::string targetFile(const std::string &path);

private:
    struct Pending {
        std::unique_ptr<char[]> temporary; // stable: the signal handler reads it
        std::string target;                // the file replaced: a symbolic link followed
        std::string shown;                 // the path as given, for messages
        std::string previous;              // the previous target kept aside, "" when there was none
        bool movedAside = false;           // `previous` is the target renamed, not a hard link
    };
    void restorePrevious(std::size_t renamed);
    std::vector<Pending> pending;
    std::vector<std::unique_ptr<char[]>> createdFolders; // outermost first
};

// One file through OutputFiles.
bool writeFileAtomically(const std::string &path, const void *data, std::size_t size, std::string &error);

} // namespace texcontainer
