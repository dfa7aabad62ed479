#pragma once

// Xlib reports protocol errors through one process-wide handler whose default ends the
// process. Every call on a window of another program can fail (the window may vanish between
// two calls), so each such call runs inside an XErrorTrap on its own connection.

// Xlib's own typedef, so that its macros (None, Bool, Status...) stay out of every includer.
typedef struct _XDisplay Display;

namespace platform::x11 {

// Installs the process-wide handlers once: protocol errors go to the trap active on the
// calling thread for that connection and are logged otherwise, never ending the process.
void InstallErrorHandlers();

// Catches the protocol errors raised on one connection by the calling thread while it lives.
// Traps nest; an error goes to the innermost trap of its connection.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far and returns the error code
    // of the first one that failed since the trap began (Success, 0, when none did).
    int Sync();

    // For the process-wide handler: the trap of the connection, and where an error goes.
    Display* Connection() const { return display_; }
    XErrorTrap* Outer() const { return outer_; }
    void Record(int errorCode)
    {
        if (firstError_ == 0) firstError_ = errorCode;
    }

private:
    Display* display_;
    XErrorTrap* outer_;
    int firstError_ = 0;
};

}  // namespace platform::x11
