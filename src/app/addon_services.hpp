#pragma once

#include "addons/addon_host.hpp"

class App;

// The add-on manager's view of the App: what add-ons may read of it and ask of it. It holds
// nothing but the App.
class AddonServices : public AddonHost {
public:
    explicit AddonServices(App& app) : app_(app) {}

    AddonHostStatus GetStatus() override;
    void ShowNotice(const std::string& text) override;
    void SetEffectsOn(bool on) override;
    void RequestScreenshot() override;
    std::vector<std::filesystem::path> ListPresets() override;
    bool LoadPreset(const std::filesystem::path& path) override;

private:
    App& app_;
};
