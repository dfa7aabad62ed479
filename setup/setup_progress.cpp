/*
 * Lets the install's thread post its state and the window copy it. Each method holds the one lock
 * just long enough to change or copy the state, so a snapshot never pairs a new step with the
 * detail of the one before.
 */
#include "setup/setup_progress.hpp"

#include "setup/setup_log.hpp"

namespace setup {

void SetupProgress::SetStep(const std::string& text)
{
    SetupLog("%s", platform::Said(text));
    std::lock_guard<std::mutex> guard(lock_);
    state_.step = text;
    state_.detail.clear();
    state_.history.push_back(text);
}

void SetupProgress::SetDetail(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.detail = text;
}

void SetupProgress::SetFraction(float fraction)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.fraction = fraction;
}

void SetupProgress::AddWarning(const std::string& text)
{
    SetupLog("%s", platform::Said(text));
    std::lock_guard<std::mutex> guard(lock_);
    state_.warnings.push_back(text);
}

ProgressSnapshot SetupProgress::Snapshot()
{
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

}  // namespace setup
