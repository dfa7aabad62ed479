#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "addons/addon_control.hpp"
#include "addons/addon_exchange.hpp"
#include "addons/addon_host.hpp"
#include "addons/addon_ini.hpp"
#include "addons/corvanta_addon.h"
#include "effects/input_picture.hpp"

namespace fx {
struct Runtime;
}
struct GpuImage;
struct WindowTarget;

// One file of an official add-on: a plain relative path in its folder, its SHA-256 in lower
// case and its https address.
struct OfficialFile {
    std::string name;
    std::string sha256;
    std::string url;
};

// The add-on manager: one entry per add-on folder, the add-ons' life, events and settings, the
// host side of the library interface, the frame exchange and the official add-ons. Main thread
// only, except the look-up of official add-ons, which hands its result over through Look.
struct Addons {
    using Clock = std::chrono::steady_clock;

    // One declared setting as the host keeps it.
    struct SettingDecl {
        std::string id;
        std::string label;
        std::string tooltip;
        std::string group;
        std::string units;
        uint32_t type = 0;
        float min = 0.0f;
        float max = 0.0f;
        uint32_t components = 1;
        std::array<float, 4> defaults{};
        std::vector<std::string> choices;
        std::array<float, 4> values{};
    };

    // The host's state for one add-on, behind its host table.
    struct HostState {
        char name[128] = {};  // for log lines
        fx::Runtime* runtime = nullptr;
        AddonHost* host = nullptr;
        Addons* manager = nullptr;
        std::string folder;
        std::string version;
        AddonStatus status{};
        std::string game, executable, presetName, presetPath;
        std::vector<std::filesystem::path> presets;
        AddonPresetInfo presetInfo{};
        std::string presetInfoName, presetInfoPath;
        AddonTechniqueInfo techniqueInfo{};
        AddonUniformInfo uniformInfo{};
        bool motionWritten = false;
    };

    // The table comes first, so that a host function finds the state from the table pointer
    // it receives.
    struct HostContext {
        AddonHostTable table;
        HostState* state;
    };

    // One add-on library; never moves while it lives, since the add-on holds pointers into it.
    struct Library {
        void* module = nullptr;
        // The folder the module was loaded through, open while it is loaded: the module's own
        // name leads through it, for the system's loader and for the add-on itself.
        int moduleFolder = -1;
        std::string moduleName;
        const AddonDescriptor* descriptor = nullptr;  // the copy, once accepted
        AddonDescriptor descriptorCopy{};
        void* instance = nullptr;
        HostContext context{};
        HostState hostState;
        std::string addonFolder;
        std::string dataFolder;
        std::vector<float> values;  // four per declared setting
        std::vector<AddonControl> controls;
        std::map<std::string, std::array<float, 4>> pending;
        bool stopPending = false;

        Library() = default;
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
        ~Library();
    };

    enum State : int32_t { Waiting = 0, Running = 1, Ready = 2, Failed = 3 };

    struct Entry {
        std::string folder;
        AddonIni ini;
        std::string iconPath;
        bool official = false;
        bool differsFromOfficial = false;  // an official add-on has its Id, with another library
        std::string libraryDigest;
        std::string problem;
        int32_t state = Waiting;
        std::string message;
        bool offInPreset = false;
        bool heldBackByHdr = false;
        std::vector<SettingDecl> settings;
        std::shared_ptr<Library> library = std::make_shared<Library>();
    };

    // One installable official add-on.
    struct Official {
        std::string tag;
        bool prerelease = false;
        AddonIni description;
        std::string addonIniText;
        std::string icon;  // bytes of the cached icon
        std::string iconPath;
        std::vector<OfficialFile> files;
        std::string libraryDigest;
    };

    // One background look-up of the official add-ons, shared with its thread.
    struct Look {
        std::mutex mutex;
        bool done = false;
        std::vector<Official> list;
        std::string error;
        long refusedStatus = 0;  // see lastLookUpRefusal
        bool reached = false;    // the failure came after GitHub was reached, or was not a download's
    };

    // A function from a UTF-8 address to the response body; throws on failure.
    using Fetcher = std::function<std::string(const std::string& url)>;
    using InstallProgress = std::function<void(uint64_t file, uint64_t received, uint64_t total)>;

    // What the frame does with the effect runtime; the runtime's own steps unless replaced.
    struct EffectSteps {
        std::function<void(VkCommandBuffer, const fx::InputPicture&)> setInput;
        std::function<void(VkCommandBuffer)> render;
        std::function<void(VkCommandBuffer)> barrier;
    };

    fx::Runtime* runtime = nullptr;
    AddonHost* host = nullptr;
    // The status of the last pass; effects start on.
    AddonHostStatus last = [] {
        AddonHostStatus status;
        status.effectsOn = true;
        return status;
    }();
    uint64_t lastChangeCount = 0;
    std::vector<Entry> entries;
    // Moves whenever entries are added, removed or change state, for views that cache them.
    uint64_t entriesGeneration = 0;

    std::vector<Official> official;
    std::shared_ptr<Look> look;
    Clock::time_point nextLookUp{};
    bool lastLookUpFailed = false;
    // How it failed: the HTTP status GitHub refused it with (0 when it did not answer so), and
    // the failure's sentence when GitHub was reached or the failure was not a download's.
    long lastLookUpRefusal = 0;
    std::string lastLookUpProblem;
    uint32_t officialGeneration = 0;

    std::set<std::string> installing;
    // The folders whose library is loaded, readable from an install's thread.
    struct LoadedFolders {
        std::mutex mutex;
        std::set<std::string> folders;
    };
    std::shared_ptr<LoadedFolders> loadedFolders = std::make_shared<LoadedFolders>();
    std::map<std::string, int> trustCache;
    std::set<std::string> leftOut;  // why folders were left out of the last scan, as told
    std::optional<std::string> settingsText;

    std::unique_ptr<AddonExchange> exchange;
    std::function<std::unique_ptr<AddonExchange>()> makeExchange;
    EffectSteps effectSteps;

    uint64_t lastPresetLoads = 0;
    bool reevaluate = false;
    bool lastHdr = false;

    // The data folder with "Addons", "cache" and the settings file; the program's own unless a
    // test points elsewhere.
    std::filesystem::path dataFolder;

    Addons();
    ~Addons();
    Addons(const Addons&) = delete;
    Addons& operator=(const Addons&) = delete;

    // Life and the main loop.
    void Init(fx::Runtime& effectRuntime, AddonHost& addonHost);
    void Upkeep();
    bool WantsInput() const;
    bool RunFrame(WindowTarget& target, const fx::InputPicture& picture, uint64_t frameNumber);
    void StopAll();

    // Folders and loading.
    void Scan();
    void LoadAddon(Entry& entry);
    std::string ChangedSinceChecked(Entry& entry, const std::string& digest);
    int TrustChoice(const Entry& entry);
    void SaveTrustChoice(const Entry& entry, bool load);
    void AnswerTrust(const std::string& folder, bool load);
    void SetLoad(const std::string& folder, bool load);

    // The launcher's and the menu's calls, by folder name.
    void SetActive(const std::string& folder, bool off);
    void SetSetting(const std::string& folder, uint64_t index, const float* values, bool byUser);
    const std::vector<AddonControl>& DescribeControls(const std::string& folder);
    void SetControl(const std::string& folder, uint64_t index, const float* values);
    // Fills the caller's record, whose host data follows it, with each add-on's values.
    void DrawOverlays(AddonOverlay& overlay);
    bool IsLoaded(const std::string& folder) const;
    std::vector<std::string> PresetAddons() const;
    Entry* Find(const std::string& folder);
    const Entry* Find(const std::string& folder) const;

    // Steps of the life cycle.
    void StartAddon(Entry& entry);
    void StopAddon(Entry& entry, bool unload);
    void MarkFailed(Entry& entry, const std::string& text);
    void SendEvent(Entry& entry, uint32_t kind, uint32_t value, const std::string& text);
    void Broadcast(uint32_t kind, uint32_t value, const std::string& text);
    void LoadSettingValues(Entry& entry);
    void SaveToPreset(Entry& entry);

    // Official add-ons.
    void LookForOfficial(std::function<void()> done, Fetcher fetcher = {});
    void CollectOfficial();
    void CheckOfficial(Entry& entry);
    const Official* FindOfficial(const std::string& id) const;
    std::string FolderOf(const Official& addon) const;
    void BeginInstall(const std::string& folder);
    void EndInstall(const std::string& folder);
    // True, from any thread, while the folder's library is not loaded.
    std::function<bool()> UnloadedCheck(const std::string& folder) const;
    // Downloads, checks and moves the release's files into the folder below addonsFolder; runs
    // on the caller's thread and touches no state of the manager. The files move only once
    // unloaded (when given) says the running build is gone. Throws on failure.
    static void Install(const Official& addon, const std::string& folder, const std::atomic<bool>& cancel,
                        const InstallProgress& progress, const std::function<bool()>& unloaded = {},
                        const std::filesystem::path& addonsFolder = AddonsFolder());

    std::filesystem::path AddonsPath() const { return dataFolder / "Addons"; }
    std::filesystem::path SettingsPath() const { return dataFolder / "Corvanta.ini"; }

    // The running group's state within one frame.
    struct FrameRun {
        AddonFrame frame{};
        SharedImage current = SharedImage::None;
        bool depthWritten = false;
        bool motionWritten = false;
    };

private:
    void RunGroup(std::vector<Entry*>& group, uint32_t stage, FrameRun& run);
    void Reevaluate();
    void UpdateAddons();
    void WaitForDeviceIdle();
    void FillHostContext(Entry& entry);
    void RemoveEntry(size_t index);
    void FreeModule(Entry& entry);
};

// Orders a group stably: depth and motion writers first, the add-ons with the group's
// new-picture bit last.
void SortAddonGroup(std::vector<Addons::Entry*>& group, uint32_t newPictureBit);
// Whether the add-on's loaded flags say it writes a new picture.
bool IsPictureAddon(const Addons::Entry& entry);
// Whether its loaded descriptor describes settings of its own.
bool HasControls(const Addons::Entry& entry);
// A piece of the comma list equals the Id exactly.
bool IdListContains(const std::string& list, const std::string& id);
// The value made valid for the setting's type; component is 0 to 3.
float ClampSettingValue(const Addons::SettingDecl& setting, uint32_t component, float value);
// The stored text of the setting's current values.
std::string FormatSettingValue(const Addons::SettingDecl& setting);
