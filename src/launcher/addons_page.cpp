// The add-ons page and the add-on operations of the Host. The App has no add-on manager yet, so
// the page lists no add-on and every add-on index is out of range.

#include "app/app.hpp"
#include "launcher/addons_access.hpp"
#include "launcher/app_host.hpp"
#include "launcher/describe.hpp"
#include "launcher/launcher_state.hpp"

namespace launcher {

std::vector<std::string> PresetAddonNames(App&)
{
    return {};
}

void DescribeAddonsPage(App& app, Model& model)
{
    FollowInstalls(app);
    LauncherState& state = TheLauncherState();
    model.addons.emplace();
    state.addon_row_folders.clear();
    state.addon_row_ids.clear();
}

void FollowInstalls(App&) {}

void WatchAddonsFolder(App&) {}

void AppHost::InstallAddon(size_t) {}
void AppHost::CancelAddonInstall(size_t) {}
void AppHost::AnswerAddonTrust(size_t, bool) {}
void AppHost::SetAddonEnabled(size_t, bool) {}
void AppHost::SetAddonActive(size_t, bool) {}
void AppHost::SetAddonSetting(size_t, size_t, const EffectSetting&) {}

const std::vector<EffectSetting>* AppHost::AddonSettings(size_t)
{
    return nullptr;
}

void AppHost::SetAddonControl(size_t, size_t, const EffectSetting&) {}

void AppHost::OpenAddonsFolder()
{
    const std::filesystem::path folder = app_->folders.dataFolder / "Addons";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    TheLauncherState().open(fx::PathUtf8(folder));
}

void AppHost::ShowingAddons() {}

}  // namespace launcher
