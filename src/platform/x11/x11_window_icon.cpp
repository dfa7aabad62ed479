#include <X11/Xlib.h>

#include "platform/files/new_files.hpp"
#include "platform/pictures.hpp"
#include "platform/windows/window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

// The icon that the window itself shows to the desktop (its largest _NET_WM_ICON picture).
bool Window::SaveIcon(const std::filesystem::path& folder, const std::filesystem::path& relative) const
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
    const std::vector<uint8_t> png = PngFromRgba(icon.rgba.data(), icon.width, icon.height, false);
    FolderProblem problem;
    const HeldFolder held = HeldFolder::Open(folder, problem);
    return !png.empty() && held &&
           !WriteFileBeneath(held, relative, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace platform
