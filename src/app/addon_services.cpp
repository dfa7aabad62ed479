/*
 * Serves add-ons by reading and changing the App directly on each call. Nothing is cached between
 * calls, so a status is a copy that goes stale as soon as the App moves on.
 */
#include "app/addon_services.hpp"

#include "app/app.hpp"

AddonHostStatus AddonServices::GetStatus()
{
    AddonHostStatus status;
    status.attached = app_.attachedWindow.has_value();
    status.effectsOn = app_.effectsOn;
    status.menuOpen = app_.menuOpen;
    status.framesPerSecond = static_cast<float>(app_.frameStats.renderRate);
    status.time = app_.Now();
    // Without an attached window, gameName and executable keep their defaults. An attached window
    // with an empty gameKey is named by its title instead.
    if (status.attached) {
        status.gameName = app_.gameKey.empty() ? app_.attachedWindow->title : app_.gameKey;
        status.executable = app_.attachedExecutable;
    }
    return status;
}

void AddonServices::ShowNotice(const std::string& text)
{
    app_.ShowToast(text, ToastSeconds, "");
}

void AddonServices::SetEffectsOn(bool on)
{
    app_.effectsOn = on;
}

void AddonServices::RequestScreenshot()
{
    const Settings& settings = app_.settings;
    ScreenshotKind kind = ScreenshotWithEffects;
    // ScreenshotEffects and ScreenshotTwoFiles count only while ScreenshotOriginal is on. With all
    // three on the result is two files; with only ScreenshotOriginal on it is the picture without
    // effects.
    if (settings.ScreenshotOriginal) {
        kind = !settings.ScreenshotEffects   ? ScreenshotWithoutEffects
               : settings.ScreenshotTwoFiles ? ScreenshotTwoFiles
                                             : ScreenshotSideBySide;
    }
    app_.RequestScreenshot(kind, false);
}

std::vector<std::filesystem::path> AddonServices::ListPresets()
{
    std::vector<std::filesystem::path> presets;
    for (const PresetFolder& folder : app_.ListPresets()) {
        presets.insert(presets.end(), folder.presets.begin(), folder.presets.end());
    }
    return presets;
}

bool AddonServices::LoadPreset(const std::filesystem::path& path)
{
    // Unsaved changes are never dropped for an add-on.
    if (app_.runtime.preset_changed && !app_.settings.AutoSavePresets) return false;
    // Only unchanged or auto-saved presets get this far, so asking to save first never writes
    // changes the player has not agreed to keep.
    return app_.LoadPreset(path, true, false);
}
