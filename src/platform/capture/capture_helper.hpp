#pragma once

// A second thread for the capture's pixel work: the capture thread hands it half of a
// picture's rows and does the other half itself, so a frame is ready sooner.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class CaptureHelper {
public:
    // Throws std::system_error when no thread can be started.
    CaptureHelper();
    ~CaptureHelper();
    CaptureHelper(const CaptureHelper&) = delete;
    CaptureHelper& operator=(const CaptureHelper&) = delete;

    // Runs work on the calling thread, and job on the helper thread from the first call of the
    // start that work is given; returns once both are done.
    void RunBeside(const std::function<void()>& job,
                   const std::function<void(const std::function<void()>& start)>& work);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<const std::function<void()>*> job_{nullptr};  // set while a job waits or runs
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
