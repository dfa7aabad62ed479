#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The application's state as add-ons see it.
struct AddonHostStatus {
    bool attached = false;
    bool effectsOn = false;
    bool menuOpen = false;
    float framesPerSecond = 0.0f;
    double time = 0.0;  // the host clock, seconds
    std::string gameName;
    std::string executable;
};

// The add-on manager's view of the application. The one instance lives as long as the program,
// so nobody destroys it through this interface.
class AddonHost {
public:
    virtual AddonHostStatus GetStatus() = 0;
    virtual void ShowNotice(const std::string& text) = 0;
    virtual void SetEffectsOn(bool on) = 0;
    virtual void RequestScreenshot() = 0;
    // Every preset file of every presets folder, in the order the folders are listed.
    virtual std::vector<std::filesystem::path> ListPresets() = 0;
    virtual bool LoadPreset(const std::filesystem::path& path) = 0;

protected:
    ~AddonHost() = default;
};
