#pragma once

// Building the launcher's Model from the App, part by part. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "effects/effect_installer.hpp"
#include "launcher/model/launcher_model.hpp"
#include "online/update_state.hpp"

class App;

namespace launcher {

// The whole Model of one interface frame; its game rows and effect tiles are borrowed from the
// launcher's caches until ReturnModelCaches.
Model DescribeLauncher(App& app);

Status DescribeStatus(App& app);

// What the cards are made of, gathered from their owners' locked copies.
struct CardSources {
    Update update;
    InstallProgress updateInstall;
    bool loading = false;
    size_t compiled = 0;
    size_t toCompile = 0;
    InstallerStatus installer;
    bool effectsInstalled = false;
};
CardSources GatherCardSources(App& app);
// Clears the card actions, then adds the cards with their actions and sets update_version and
// can_download_effects.
void DescribeCards(App& app, Model& model, const CardSources& sources);
void DescribeCards(App& app, Model& model);
// Starts the effect installer unless the running preset has changes that would be lost.
void StartEffectsDownload(App& app);

// The every-game values when the key is empty.
GameSettings GameSettingsFor(App& app, const std::string& key);

// Effect tiles and settings rows.
EffectList DescribeEffects(App& app);
// Null when the tile is out of range; the list stays valid until the next call.
const EffectSettingsList* DescribeEffectSettings(App& app, size_t tile);
// The folder holding the effect file, empty when it is "Shaders".
std::string EffectPack(const std::filesystem::path& effectFile);
// The effects (and add-ons) that the current preset uses and that are not installed.
std::vector<std::string> MissingEffectsOfPreset(App& app);
// A sentence for each effect file that the current preset uses and that did not compile, with
// its first error.
std::vector<std::string> BrokenEffectsOfPreset(App& app);

// The add-ons page, the installs it follows and the watch of the Addons folder.
void DescribeAddonsPage(App& app, Model& model);
void FollowInstalls(App& app);
void WatchAddonsFolder(App& app);

}  // namespace launcher
