// The background thread and its lock on POSIX systems: the standard library's.
#include "platform/worker_thread.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Linux gives each thread a niceness of its own: the worker's is raised a
// little, which it may always do. Elsewhere it keeps the program's.
void LowerPriority() {
#ifdef __linux__
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, self);
    setpriority(PRIO_PROCESS, self, std::min(now + 5, 19));
#endif
}

}  // namespace

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(void (*run)(void*), void* context) {
    Join();
    try {
        handle_ = new std::thread([run, context] {
            LowerPriority();
            run(context);
        });
    } catch (const std::system_error&) {
        handle_ = nullptr;
    }
    return handle_ != nullptr;
}

void WorkerThread::Join() {
    auto* thread = static_cast<std::thread*>(handle_);
    if (!thread) return;
    thread->join();
    delete thread;
    handle_ = nullptr;
}

WorkerLock::WorkerLock() : lock_(new std::mutex) {}
WorkerLock::~WorkerLock() { delete static_cast<std::mutex*>(lock_); }
void WorkerLock::Lock() { static_cast<std::mutex*>(lock_)->lock(); }
void WorkerLock::Unlock() { static_cast<std::mutex*>(lock_)->unlock(); }

int WorkerProcessors() {
#ifdef __linux__
    // The processors the program is bound to, which may be fewer than the
    // machine's.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void WorkerPause(int milliseconds) {
    if (milliseconds <= 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
