#include <X11/Xlib.h>
#include <stb/stb_image_write.h>

#include "platform/pictures.hpp"
#include "platform/window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

// The icon that the window itself shows to the desktop (its largest _NET_WM_ICON picture).
bool Window::SaveIcon(const std::string& path) const
{
    Display* display = x11::MainDisplay();
    if (display == nullptr) return false;
    std::vector<unsigned long> items;
    {
        x11::XErrorTrap trap(display);
        items = x11::CardinalsOf(display, handle, "_NET_WM_ICON");
        if (trap.Sync() != Success) return false;
    }
    const IconPicture icon = IconFromNetWmIcon(items);
    if (icon.rgba.empty()) return false;
    return stbi_write_png(path.c_str(), icon.width, icon.height, 4, icon.rgba.data(), icon.width * 4) != 0;
}

}  // namespace platform
