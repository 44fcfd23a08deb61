#include "texcontainer/OutputFiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texcontainer {
namespace {

std::string describe(const std::string &path, int code)
{
    return path + ": " + std::strerror(code);
}

// Writes everything, retrying what write() leaves; false with errno set on failure.
bool writeAll(int fd, const unsigned char *bytes, std::size_t size)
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

// The temporary files and made folders of every OutputFiles in the process, for the signal
// handler: it may only read lock-free atomics and call unlink() and rmdir().
using Registry = std::array<std::atomic<const char *>, 256>;
Registry liveTemporaries, liveFolders;
// While a commit runs, a signal waits for it: cut short, it would leave targets renamed without
// their companions and previous files kept aside.
std::atomic<int> commitsRunning{0};
std::atomic<int> deferredSignal{0};
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void dieBySignal(int signal)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

extern "C" void removeTemporariesOnSignal(int signal)
{
    if (commitsRunning.load() > 0) {
        deferredSignal.store(signal);
        return;
    }
    for (const std::atomic<const char *> &slot : liveTemporaries)
        if (const char *path = slot.load())
            ::unlink(path);
    // Inner folders were made later, in later slots; rmdir() leaves any that is not empty.
    for (auto slot = liveFolders.rbegin(); slot != liveFolders.rend(); ++slot)
        if (const char *path = slot->load())
            ::rmdir(path);
    dieBySignal(signal);
}

// Only where the signal still has its default action: a program that handles or ignores one
// (nohup) keeps its choice.
void installSignalHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kCleanedSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction handler {};
            handler.sa_handler = removeTemporariesOnSignal;
            sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_NODEFER; // so that dieBySignal's raise() is delivered at once
            ::sigaction(signal, &handler, nullptr);
        }
    });
}

void track(Registry &registry, const char *path)
{
    for (std::atomic<const char *> &slot : registry) {
        const char *expected = nullptr;
        if (slot.compare_exchange_strong(expected, path))
            return;
    }
    // All slots taken: the destructor still removes it, a signal would leave it.
}

void untrack(Registry &registry, const char *path)
{
    for (std::atomic<const char *> &slot : registry) {
        const char *expected = path;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

// A path the signal handler can read for as long as the object that owns it lives.
std::unique_ptr<char[]> stableCopy(const std::string &path)
{
    auto copy = std::make_unique<char[]>(path.size() + 1);
    std::memcpy(copy.get(), path.c_str(), path.size() + 1);
    return copy;
}

// A signal that came during a commit ends the process once the commit has finished.
class CommitGuard {
public:
    CommitGuard() { ++commitsRunning; }
    ~CommitGuard()
    {
        if (--commitsRunning == 0)
            if (const int signal = deferredSignal.exchange(0))
                removeTemporariesOnSignal(signal);
    }
    CommitGuard(const CommitGuard &) = delete;
    CommitGuard &operator=(const CommitGuard &) = delete;
};

// A name beside `target` for a file of ours: the target's with "." before and ".XXXXXX" after,
// the target's part cut short so that a target whose name is as long as a folder takes still gets one.
std::string besideTemplate(const std::filesystem::path &target)
{
    std::string name = target.filename().string();
    name.resize(std::min<std::size_t>(name.size(), NAME_MAX - 8));
    return (target.parent_path() / ("." + name + ".XXXXXX")).string();
}

// The file a path names once its symbolic links are followed (a link to nothing names the file it
// would create); false with errno set on a loop of links or an unreadable one.
bool followLinks(const std::string &path, std::string &file)
{
    std::filesystem::path current(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            file = current.string();
            return true;
        }
        std::error_code failure;
        const std::filesystem::path next = std::filesystem::read_symlink(current, failure);
        if (failure) {
            errno = failure.value();
            return false;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    errno = ELOOP;
    return false;
}

// A second name for the previous target, so that it survives the rename over it. A hard link keeps
// the target in place throughout; where the file system has none it is renamed aside instead.
bool keepAside(const std::string &target, std::string &previous, bool &movedAside)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = besideTemplate(target);
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(name.c_str());
        if (::link(target.c_str(), name.c_str()) == 0) {
            previous = name;
            movedAside = false;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EXDEV)
            return false;
        if (::rename(target.c_str(), name.c_str()) != 0)
            return false;
        previous = name;
        movedAside = true;
        return true;
    }
    errno = EEXIST;
    return false;
}

} // namespace

OutputFiles::OutputFiles() = default;

OutputFiles::~OutputFiles()
{
    for (const Pending &file : pending) {
        ::unlink(file.temporary.get());
        untrack(liveTemporaries, file.temporary.get());
    }
    for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder) {
        ::rmdir(folder->get());
        untrack(liveFolders, folder->get());
    }
}

std::string OutputFiles::targetProblem(const std::string &path)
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

std::string OutputFiles::targetFile(const std::string &path)
{
    std::string file;
    return followLinks(path, file) ? file : path;
}

bool OutputFiles::createFolder(const std::string &path, std::string &error)
{
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path folder = std::filesystem::path(path).lexically_normal(); !folder.empty();
         folder = folder.parent_path()) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0)
            break;
        missing.push_back(folder);
        if (folder == folder.parent_path())
            break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (folder->filename().empty())
            continue; // a trailing slash: the same folder as its parent
        installSignalHandlers();
        std::unique_ptr<char[]> made = stableCopy(folder->string());
        track(liveFolders, made.get());
        if (::mkdir(made.get(), 0777) != 0) {
            error = describe(path, errno);
            untrack(liveFolders, made.get());
            return false;
        }
        createdFolders.push_back(std::move(made));
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = describe(path, ENOTDIR);
        return false;
    }
    return true;
}

bool OutputFiles::add(const std::string &path, const void *data, std::size_t size, std::string &error)
{
    if (std::string problem = targetProblem(path); !problem.empty()) {
        error = problem;
        return false;
    }
    std::string target;
    if (!followLinks(path, target)) {
        error = describe(path, errno);
        return false;
    }
    installSignalHandlers();
    // Beside the target, so that the rename stays on one file system and is atomic.
    std::unique_ptr<char[]> temporary = stableCopy(besideTemplate(target));
    // Tracked before it exists: a signal between mkstemp() and track() would leave it.
    track(liveTemporaries, temporary.get());
    const int fd = ::mkstemp(temporary.get());
    if (fd < 0) {
        error = describe(path, errno);
        untrack(liveTemporaries, temporary.get());
        return false;
    }
    pending.push_back({std::move(temporary), target, path, {}, false});
    // mkstemp makes the file readable by its owner only; give it what a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const bool written = writeAll(fd, static_cast<const unsigned char *>(data), size) && ::fsync(fd) == 0;
    const int writeError = errno;
    // close() reports what the file system could not store until then (NFS, quotas).
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = describe(path, !written ? writeError : errno);
        return false;
    }
    return true;
}

void OutputFiles::restorePrevious(std::size_t renamed)
{
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Pending &file = pending[i];
        if (i < renamed) {
            // The new file is in place: the previous one goes back over it, or it goes.
            if (!file.previous.empty())
                ::rename(file.previous.c_str(), file.target.c_str());
            else
                ::unlink(file.target.c_str());
        } else if (!file.previous.empty()) {
            if (file.movedAside)
                ::rename(file.previous.c_str(), file.target.c_str());
            else
                ::unlink(file.previous.c_str());
        }
        file.previous.clear();
    }
}

bool OutputFiles::commit(std::string &error)
{
    const CommitGuard guard;
    for (Pending &file : pending) {
        struct stat status {};
        if (::lstat(file.target.c_str(), &status) != 0)
            continue;
        if (!keepAside(file.target, file.previous, file.movedAside)) {
            error = describe(file.shown, errno);
            restorePrevious(0);
            return false;
        }
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (::rename(pending[i].temporary.get(), pending[i].target.c_str()) != 0) {
            error = describe(pending[i].shown, errno);
            restorePrevious(i);
            for (std::size_t done = 0; done < i; ++done)
                untrack(liveTemporaries, pending[done].temporary.get());
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(i));
            return false;
        }
    }
    for (Pending &file : pending) {
        if (!file.previous.empty())
            ::unlink(file.previous.c_str());
        untrack(liveTemporaries, file.temporary.get());
    }
    pending.clear();
    for (const auto &folder : createdFolders)
        untrack(liveFolders, folder.get());
    createdFolders.clear();
    return true;
}

bool writeFileAtomically(const std::string &path, const void *data, std::size_t size, std::string &error)
{
    OutputFiles files;
    return files.add(path, data, size, error) && files.commit(error);
}

} // namespace texcontainer
