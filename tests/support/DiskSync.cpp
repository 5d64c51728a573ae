// Which thread waited for a file's data to reach the disk, seen from inside the test program.
#include "DiskSync.h"

#include <dlfcn.h>
#include <mutex>

namespace {

std::mutex lock;
std::thread::id lastCaller;
int calls = 0;

} // namespace

std::thread::id LastDiskSyncThread() {
    const std::lock_guard<std::mutex> hold(lock);
    return lastCaller;
}

int DiskSyncs() {
    const std::lock_guard<std::mutex> hold(lock);
    return calls;
}

void ForgetDiskSync() {
    const std::lock_guard<std::mutex> hold(lock);
    lastCaller = {};
    calls = 0;
}

extern "C" int fdatasync(int fd) {
    {
        const std::lock_guard<std::mutex> hold(lock);
        lastCaller = std::this_thread::get_id();
        ++calls;
    }
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}
