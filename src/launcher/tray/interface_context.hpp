#pragma once

// What is being drawn now, as ImGui's current context is for ImGui: the window's interface
// record, the tray drawn in it and whether that is the launcher's card, and the page the tray
// asks the launcher for. A ContextScope makes a record current, with the interface scale it is
// drawn at, and puts the previous record and scale back when it ends; the views and the tray
// reach what they draw through CurrentContext(). UI thread only.

#include "ui/palette.hpp"

namespace launcher {

struct InterfaceState;

namespace tray {
struct State;
}

struct InterfaceContext {
    InterfaceState* window = nullptr;  // the window being drawn
    tray::State* tray = nullptr;       // the tray being drawn, null outside the tray
    bool inCard = false;               // that tray is the one in the launcher's game page
    int pendingPage = 0;               // a tray::PageRequest made while the tray draws
};

InterfaceContext& CurrentContext();

class ContextScope {
public:
    ContextScope(const InterfaceContext& context, float scale);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    InterfaceContext previous_;
    ui::ScaleScope scale_;
};

}  // namespace launcher
