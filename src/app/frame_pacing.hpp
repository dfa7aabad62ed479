#pragma once

// When the main loop wakes and when it renders an overlay frame: pure functions over the
// pacing state, so that the rules can be played on a simulated clock. Times in seconds.

#include <cstdint>
#include <vector>

struct PacingState {
    int frameRateLimit = 0;     // frames per second, 0 for none
    int64_t deadline = 0;       // microseconds
    bool frameWanted = false;   // a new captured picture waits to be rendered
    bool framePending = false;  // the loop must wake soon to render
    double refreshPeriod = 1.0 / 60.0;
    double lastFrameTime = 0;
};

// What the pacing looks at in one pass.
struct PacingMoment {
    double now = 0;
    bool newFrame = false;
    bool overlayVisible = false;
    bool hasPicture = false;  // the latest frame holds a picture
    bool menuOpen = false;
    bool menuClosing = false;
    bool toastVisible = false;
};

// Whether a frame is rendered now. Under a limit a frame may come half a period before its
// deadline; while the menu or a toast shows, or after 0.1 s without frames, the overlay is
// redrawn at most once per refresh period even without new pictures.
bool FrameDue(PacingState& state, const PacingMoment& moment);
// After a frame was rendered (or attempted) at now: the next deadline keeps the grid while
// frames are less than half a period late and restarts from now otherwise.
void FrameRendered(PacingState& state, double now);

// What the wait for window events looks at.
struct WaitMoment {
    double now = 0;
    bool overlayVisible = false;
    bool menuShown = false;      // open or closing
    bool launcherShown = false;  // visible and not iconified
    bool launcherRedrawNow = false;
    bool launcherActive = false;  // focused or hovered
    double lastLauncherDraw = 0;
};
// At least 1 ms, so the loop never spins.
double EventWaitTime(const PacingState& state, const WaitMoment& moment);

// How often the launcher is redrawn: at once while it animates, at 60 Hz while the user is at
// it, else four times a second.
double LauncherRedrawInterval(bool redrawNow, bool launcherActive);

// A monitor's place and video mode.
struct MonitorMode {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};
// The refresh period of the monitor holding the point, else of the first monitor; a rate of 0
// or less (or no monitor) counts as 60 Hz.
double RefreshPeriodAt(int x, int y, const std::vector<MonitorMode>& monitors);
