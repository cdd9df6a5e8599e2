// The background thread and its lock on Windows: the system's own, as the
// cross compilers' standard library (the win32 thread model) has neither.
#include "platform/worker_thread.h"

#include <windows.h>

namespace {

struct Start {
    void (*run)(void*);
    void* context;
};

DWORD WINAPI RunThread(LPVOID parameter) {
    Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    start.run(start.context);
    return 0;
}

}  // namespace

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(void (*run)(void*), void* context) {
    Join();
    auto* start = new ::Start{run, context};
    handle_ = CreateThread(nullptr, 0, RunThread, start, CREATE_SUSPENDED, nullptr);
    if (!handle_) {
        delete start;
        return false;
    }
    SetThreadPriority(static_cast<HANDLE>(handle_), THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(static_cast<HANDLE>(handle_));
    return true;
}

void WorkerThread::Join() {
    if (!handle_) return;
    WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE);
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

WorkerLock::WorkerLock() : lock_(new SRWLOCK) { InitializeSRWLock(static_cast<SRWLOCK*>(lock_)); }
WorkerLock::~WorkerLock() { delete static_cast<SRWLOCK*>(lock_); }
void WorkerLock::Lock() { AcquireSRWLockExclusive(static_cast<SRWLOCK*>(lock_)); }
void WorkerLock::Unlock() { ReleaseSRWLockExclusive(static_cast<SRWLOCK*>(lock_)); }

int WorkerProcessors() {
    // The processors the program may run on, which may be fewer than the
    // machine's.
    DWORD_PTR mine = 0, system = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
        for (; mine; mine &= mine - 1) ++count;
    if (count > 0) return count;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

void WorkerPause(int milliseconds) {
    if (milliseconds <= 0) {
        SwitchToThread();
    } else {
        Sleep(static_cast<DWORD>(milliseconds));
    }
}
