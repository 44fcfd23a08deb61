#include "texcontainer/OutputFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texcontainer {
namespace {

std::string describe(const std::string& path, int code)
{
    return path + ": " + std::strerror(code);
}

// Writes everything, retrying what write() leaves; false with errno set on failure.
bool writeAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace

OutputFiles::OutputFiles() = default;

OutputFiles::~OutputFiles()
{
    for (const Pending& file : pending)
        std::remove(file.temporary.c_str());
}

std::string OutputFiles::targetProblem(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::string() : describe(path, errno);
    if (S_ISDIR(status.st_mode))
        return path + ": it is a folder";
    // A device or FIFO is not replaced by renaming a file over it.
    if (!S_ISREG(status.st_mode))
        return path + ": not a regular file";
    return {};
}

bool OutputFiles::add(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    if (std::string problem = targetProblem(path); !problem.empty()) {
        error = problem;
        return false;
    }
    // Beside the target, so that the rename stays on one file system and is atomic.
    // Its name is the target's with "." before and ".XXXXXX" after, the target's part cut short so
    // that a target whose name is as long as a folder takes still gets one.
    const std::filesystem::path target(path);
    std::string name = target.filename().string();
    name.resize(std::min<std::size_t>(name.size(), NAME_MAX - 8));
    std::string temporary = (target.parent_path() / ("." + name + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = describe(path, errno);
        return false;
    }
    pending.push_back({temporary, path});
    // mkstemp makes the file readable by its owner only; give it what a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const bool written = writeAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
    const int writeError = errno;
    // close() reports what the file system could not store until then (NFS, quotas).
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = describe(path, !written ? writeError : errno);
        return false;
    }
    return true;
}

bool OutputFiles::commit(std::string& error)
{
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (std::rename(pending[i].temporary.c_str(), pending[i].target.c_str()) != 0) {
            error = describe(pending[i].target, errno);
            for (std::size_t done = 0; done < i; ++done)
                std::remove(pending[done].target.c_str());
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(i));
            return false;
        }
    }
    pending.clear();
    return true;
}

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    OutputFiles files;
    return files.add(path, data, size, error) && files.commit(error);
}

} // namespace texcontainer
