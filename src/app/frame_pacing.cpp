/*
 * Decides when an overlay frame is drawn and how long the main loop may sleep. FrameDue leaves
 * frameWanted and framePending in the shared PacingState; FrameRendered then clears the wanted
 * picture and moves the deadline, and EventWaitTime turns framePending into a shorter sleep.
 * Nothing here writes lastFrameTime or refreshPeriod, so the caller has to keep them current.
 */
#include "app/frame_pacing.hpp"

#include <algorithm>

namespace {

constexpr double IdleRedraw = 0.1;
constexpr double HiddenWait = 0.25;
constexpr double MinimumWait = 0.001;

int64_t Microseconds(double seconds)
{
    return static_cast<int64_t>(seconds * 1000000.0);
}

int64_t LimitPeriod(const PacingState& state)
{
    return state.frameRateLimit > 0 ? 1000000 / state.frameRateLimit : 0;
}

}  // namespace

bool FrameDue(PacingState& state, const PacingMoment& moment)
{
    state.framePending = false;
    // A picture held back by the limit stays wanted on later passes, but hiding the overlay drops
    // it.
    state.frameWanted = (state.frameWanted || moment.newFrame) && moment.overlayVisible;
    if (!moment.overlayVisible || !moment.hasPicture) return false;

    const bool busy =
        moment.menuOpen || moment.menuClosing || moment.toastVisible || moment.now - state.lastFrameTime > IdleRedraw;
    const int64_t now = Microseconds(moment.now);
    const int64_t half = LimitPeriod(state) / 2;
    // At a limit of 60 the period is 16666 and half of it 8333, so with a deadline of 100000 a
    // frame passes from 91667 on.
    if (state.frameRateLimit > 0 && now < state.deadline - half) {
        state.framePending = busy || state.frameWanted;
        return false;
    }
    if (state.frameWanted) return true;
    if (!busy) return false;
    if (moment.now - state.lastFrameTime >= state.refreshPeriod) return true;
    state.framePending = true;
    return false;
}

void FrameRendered(PacingState& state, double now)
{
    state.frameWanted = false;
    if (state.frameRateLimit <= 0) return;
    const int64_t period = LimitPeriod(state);
    const int64_t micros = Microseconds(now);
    // With period 16666 and deadline 100000, a frame at 105000 moves the deadline to 116666, while
    // one at 110000 is too late for the grid and gives 126666.
    state.deadline = (micros > state.deadline + period / 2 ? micros : state.deadline) + period;
}

double EventWaitTime(const PacingState& state, const WaitMoment& moment)
{
    double wait = HiddenWait;
    if (moment.overlayVisible) {
        wait = moment.menuShown ? state.refreshPeriod : IdleRedraw;
        if (state.framePending) {
            const double limitGap = state.frameRateLimit > 0 ? 0.5 / state.frameRateLimit : 0.0;
            const double gap = std::max(state.refreshPeriod, limitGap);
            // Negative once the frame is overdue; the final max raises that to the minimum wait.
            wait = std::min(wait, state.lastFrameTime + gap - moment.now);
        }
    }
    if (moment.launcherShown) {
        if (moment.launcherRedrawNow)
            wait = 0;
        else if (moment.overlayVisible && moment.launcherActive)
            wait = std::min(wait, moment.lastLauncherDraw + 1.0 / 30.0 - moment.now);
    }
    return std::max(MinimumWait, wait);
}

double LauncherRedrawInterval(bool redrawNow, bool launcherActive)
{
    if (redrawNow) return 0;
    return launcherActive ? 1.0 / 60.0 : 0.25;
}

double RefreshPeriodAt(int x, int y, const std::vector<MonitorMode>& monitors)
{
    int rate = monitors.empty() ? 0 : monitors.front().refreshRate;
    for (const MonitorMode& monitor : monitors) {
        // The right and bottom edges are exclusive, so a point on the border of two adjoining
        // monitors belongs to one.
        if (x >= monitor.x && x < monitor.x + monitor.width && y >= monitor.y && y < monitor.y + monitor.height) {
            rate = monitor.refreshRate;
            break;
        }
    }
    return 1.0 / (rate > 0 ? rate : 60);
}
