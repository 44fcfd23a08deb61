// Preloaded into a tool by OutputFailureTest to plant faults where a real system would have them
// only by bad luck. Only calls on files under VANTOREL_FAULT_DIR count (the GL driver's shader cache
// renames files too): VANTOREL_FAIL_RENAME=N fails the Nth rename() with EIO;
// VANTOREL_SIGNAL=SIG@CALL:N raises signal SIG at the Nth call of fsync() or rename() (CALL),
// before that call runs.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool watched(const char *path)
{
    const char *dir = std::getenv("VANTOREL_FAULT_DIR");
    return dir && *dir && std::strncmp(path, dir, std::strlen(dir)) == 0;
}

int counted(const char *call)
{
    static int renames = 0, fsyncs = 0;
    return std::strcmp(call, "rename") == 0 ? ++renames : ++fsyncs;
}

void maybeRaise(const char *call, int count)
{
    const char *plan = std::getenv("VANTOREL_SIGNAL");
    int signal = 0, at = 0;
    char name[16] = {};
    if (plan && std::sscanf(plan, "%d@%15[a-z]:%d", &signal, name, &at) == 3 && std::strcmp(name, call) == 0 && at == count)
        ::raise(signal);
}

} // namespace

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (!watched(to))
        return real(from, to);
    const int count = counted("rename");
    maybeRaise("rename", count);
    if (const char *fail = std::getenv("VANTOREL_FAIL_RENAME"); fail && std::atoi(fail) == count) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    char link[64], path[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::readlink(link, path, sizeof path - 1) > 0 && watched(path))
        maybeRaise("fsync", counted("fsync"));
    return real(fd);
}
