/*
 * Runs one borrowed job at a time on a second thread beside the caller's own work. The pointer
 * job_ is the whole hand-over: RunBeside sets it, Run calls the job and sets it back to null, and
 * changed_ announces both steps. Calls of RunBeside must not overlap, since they share job_.
 */
#include "platform/capture/capture_helper.hpp"

#include "platform/brief_spin.hpp"
#include "platform/crash_handler.hpp"

namespace platform {

// thread_ is the last member declared, so the mutex and the condition exist before Run uses them.
CaptureHelper::CaptureHelper() : thread_([this] { Run(); }) {}

CaptureHelper::~CaptureHelper()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CaptureHelper::RunBeside(const std::function<void()>& job,
                              const std::function<void(const std::function<void()>& start)>& work)
{
    bool started = false;
    const std::function<void()> start = [&] {
        // Work may call start for each batch of rows; only the first call hands the job over.
        if (started) return;
        started = true;
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
        }
        changed_.notify_all();
    };
    // The job may use what the work's caller holds: it ends before anything returns.
    const auto awaitJob = [&] {
        if (!started) return;
        // The job's last rows usually end moments after the work's.
        SpinBriefly([this] { return job_.load() == nullptr; });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return job_ == nullptr; });
    };
    try {
        work(start);
    } catch (...) {
        awaitJob();
        throw;
    }
    awaitJob();
}

void CaptureHelper::Run()
{
    ThreadSignalStack signalStack;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || job_ != nullptr; });
        if (stopping_) return;
        // Unlocked for the job's duration, while job_ stays set so that awaitJob keeps waiting.
        lock.unlock();
        (*job_)();
        lock.lock();
        job_ = nullptr;
        changed_.notify_all();
    }
}

}  // namespace platform
