// A thread for work in the background, and a lock for what it shares with
// the event loop. Each system builds them its own way (platform/posix,
// platform/win32): the Windows compilers' standard library has no threads.
#pragma once

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();  // joins a thread still running
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs run(context) on a new thread; false when none could be started.
    bool Start(void (*run)(void*), void* context);
    // Waits until the thread has ended; nothing when none runs.
    void Join();

private:
    void* handle_ = nullptr;
};

class WorkerLock {
public:
    WorkerLock();
    ~WorkerLock();
    WorkerLock(const WorkerLock&) = delete;
    WorkerLock& operator=(const WorkerLock&) = delete;
    void Lock();
    void Unlock();

private:
    void* lock_ = nullptr;
};

// Holds a WorkerLock for the life of a scope.
class WorkerLockHeld {
public:
    explicit WorkerLockHeld(WorkerLock& lock) : lock_(lock) { lock_.Lock(); }
    ~WorkerLockHeld() { lock_.Unlock(); }
    WorkerLockHeld(const WorkerLockHeld&) = delete;
    WorkerLockHeld& operator=(const WorkerLockHeld&) = delete;

private:
    WorkerLock& lock_;
};
