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
    // The thread runs below the priority of the program's others, so that
    // the window is served first whenever both want a processor.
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

// The processors this program may run on (1 where that is not known).
int WorkerProcessors();

// Lets the calling thread wait: milliseconds of 0 give the processor to
// any other thread that wants it and return as soon as it is given back.
void WorkerPause(int milliseconds);
