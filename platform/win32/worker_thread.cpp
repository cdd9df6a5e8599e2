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
    handle_ = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
    if (!handle_) delete start;
    return handle_ != nullptr;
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
