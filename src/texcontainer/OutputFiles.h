#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace texcontainer {

// Files written all or nothing. add() writes each file's bytes to a temporary file beside its
// target and closes it; commit() renames every one into place. A target is never seen half
// written, and when anything fails (a full disk, a folder that cannot be written) no target is
// touched and every temporary file is removed, also when the object is destroyed uncommitted.
class OutputFiles {
public:
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // False with `error` ("PATH: reason") when the bytes could not be written and closed, or the
    // target exists and is not a regular file (a folder, a device).
    bool add(const std::string& path, const void* data, std::size_t size, std::string& error);
    // Renames the files added into place, in the order added. On a failure the targets renamed
    // already are removed again.
    bool commit(std::string& error);

    // A target that add() would refuse before anything is written; "" when it may be written.
    static std::string targetProblem(const std::string& path);

private:
    struct Pending {
        std::string temporary;
        std::string target;
    };
    std::vector<Pending> pending;
};

// One file through OutputFiles.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, std::string& error);

} // namespace texcontainer
