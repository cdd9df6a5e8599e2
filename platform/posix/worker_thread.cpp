// The background thread and its lock on POSIX systems: the standard library's.
#include "platform/worker_thread.h"

#include <mutex>
#include <system_error>
#include <thread>

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(void (*run)(void*), void* context) {
    Join();
    try {
        handle_ = new std::thread(run, context);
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
