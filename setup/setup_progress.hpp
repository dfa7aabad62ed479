#pragma once

// The progress of one install: written by the install steps on the job's thread, read by the
// window once per frame as a snapshot. Cancellation travels the other way through the atomic
// flag.

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace setup {

// Thrown by an install step that finds the cancel flag set.
struct Cancelled {};

// A failure that trying again cannot mend until the user changes what its sentence names; the
// sentence says what to change and that installing again then finishes the job.
struct MendFirst : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ProgressSnapshot {
    std::string step;
    std::string detail;
    float fraction = 0.0f;
    std::vector<std::string> history;
    std::vector<std::string> warnings;
};

struct SetupProgress {
    std::atomic<bool> cancel{false};  // set by the window, never reset

    // Logs the step (before taking the lock, so the log's lock and this one are never held
    // together), empties the detail and adds the step to the history.
    void SetStep(const std::string& text);
    void SetDetail(const std::string& text);
    void SetFraction(float fraction);
    // Logged first, like a step.
    void AddWarning(const std::string& text);
    ProgressSnapshot Snapshot();

private:
    std::mutex lock_;
    ProgressSnapshot state_;
};

}  // namespace setup
