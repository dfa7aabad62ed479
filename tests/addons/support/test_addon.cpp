// An add-on for the tests. What it says of itself and how it behaves comes from "mode.ini" in
// the folder it was loaded from (read when the host asks for its descriptor); every call it
// receives is appended to "trace.txt" in that folder. Copies of the library in different
// folders are loaded apart, each with its own state.

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "addons/corvanta_addon.h"

namespace {

// A setting entry padded to 96 bytes, so that the host must step by the record size.
struct PaddedSetting {
    AddonSettingDecl decl;
    char padding[16];
};

std::string folder;
std::map<std::string, std::string> mode;
AddonDescriptor descriptor{};
PaddedSetting settings[6];
std::string badId;
const AddonHostTable* host = nullptr;
int instanceTag = 0;

std::string Mode(const std::string& key, const std::string& fallback = "") {
    const auto found = mode.find(key);
    return found == mode.end() ? fallback : found->second;
}

unsigned long ModeNumber(const std::string& key, unsigned long fallback) {
    const std::string text = Mode(key);
    return text.empty() ? fallback : std::stoul(text, nullptr, 0);
}

// Into "trace.txt" in the add-on's folder, or into the file that mode.ini's trace names, which
// several add-ons and the test can share.
void Trace(const std::string& line) {
    std::ofstream(Mode("trace", folder + "trace.txt"), std::ios::app) << line << "\n";
}

void ReadMode() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ReadMode), &info);
    const std::string path = info.dli_fname ? info.dli_fname : "";
    folder = path.substr(0, path.find_last_of('/') + 1);
    std::ifstream in(folder + "mode.ini");
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) mode[line.substr(0, equals)] = line.substr(equals + 1);
    }
}

void Fail(char* error, const char* mark) {
    const std::string text = Mode(mark);
    if (text != "silent") std::snprintf(error, ADDON_ERROR_SIZE, "%s", text.c_str());
}

std::string Values(const float* values, size_t count) {
    std::ostringstream text;
    for (size_t i = 0; i < count; ++i) text << (i ? "," : "") << values[i];
    return text.str();
}

void* Start(const AddonHostTable* table, char* error, uint32_t) {
    host = table;
    Trace("start " + std::string(table->addonFolder));
    if (!Mode("start").empty()) {
        Fail(error, "start");
        return nullptr;
    }
    if (Mode("log") == "1") table->Log(table, 1, "hello");
    return &instanceTag;
}

void Stop(void*) {
    Trace("stop");
    host = nullptr;
}

bool Update(void*, const AddonUpdateInfo* info, char* error, uint32_t) {
    Trace("update " + Values(info->values, descriptor.settingCount * 4));
    if (!Mode("update").empty()) {
        Fail(error, "update");
        return false;
    }
    return true;
}

void OnEvent(void*, const AddonEvent* event) {
    Trace("event " + std::to_string(event->kind) + " " + std::to_string(event->value) + " " + event->text);
    // A setting changed by the host function must not come back as an event.
    if (event->kind == ADDON_EVENT_PRESET_LOADED && Mode("setonpreset") == "1") {
        const float values[4] = {0.25f, 0, 0, 0};
        host->SetSetting(host, 1, values);
    }
}

std::string ImageText(const AddonImage& image) {
    return image.handle ? std::to_string(image.handle) + ":" + std::to_string(image.kind) : "-";
}

bool ProcessFrame(void*, const AddonFrame* frame, char* error, uint32_t) {
    std::ostringstream line;
    line << "frame " << Mode("name", "?") << " stage=" << frame->stage << " in=" << ImageText(frame->input)
         << " out=" << ImageText(frame->output) << " depth=" << ImageText(frame->depth)
         << " motion=" << ImageText(frame->motion) << " wait=" << frame->waitValue
         << " signal=" << frame->signalValue << " white=" << frame->whiteLevel
         << " button=" << (descriptor.settingCount > 5 ? frame->values[20] : 0.0f);
    Trace(line.str());
    if (Mode("markmotion") == "1") host->MarkMotionWritten(host);
    if (!Mode("frame").empty()) {
        Fail(error, "frame");
        return false;
    }
    return true;
}

void DescribeSettings(void*, const AddonSettingsUi* ui) {
    static bool on = false;
    static float amount = 0.5f;
    static int32_t count = 3;
    static int32_t choice = 0;
    static float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    ui->Tooltip(ui, "ignored, no control yet");
    ui->Label(ui, "Heading##top");
    ui->Text(ui, "Plain ## text");
    ui->Progress(ui, "Busy", 1.5f);
    if (ui->Button(ui, "Reset##a")) Trace("pressed a");
    if (ui->Button(ui, "Reset##b")) Trace("pressed b");
    if (ui->Checkbox(ui, "On", &on)) Trace("on " + std::to_string(on));
    if (ui->SliderFloat(ui, "Amount", &amount, 1.0f, 0.0f)) Trace("amount " + Values(&amount, 1));
    ui->Tooltip(ui, "How much");
    if (ui->SliderInt(ui, "Count", &count, 10, 0)) Trace("count " + std::to_string(count));
    if (ui->Combo(ui, "Choice", &choice, "x\0y\0z\0")) Trace("choice " + std::to_string(choice));
    if (ui->Colour(ui, "Tint", colour, false)) Trace("tint " + Values(colour, 4));
    ui->Checkbox(ui, "Nothing", nullptr);
}

void BuildSettings() {
    const std::string kind = Mode("settings");
    if (kind.empty()) return;
    auto set = [](int i, const char* id, uint32_t type, float d0, float min, float max) {
        AddonSettingDecl& decl = settings[i].decl;
        decl.id = id;
        decl.label = nullptr;
        decl.type = type;
        decl.defaults[0] = d0;
        decl.min = min;
        decl.max = max;
    };
    set(0, "enabled", ADDON_SETTING_SWITCH, 1, 0, 0);
    set(1, "strength", ADDON_SETTING_FLOAT, 2, 0, 1);
    set(2, "radius", ADDON_SETTING_INTEGER, 2.5f, 0, 10);
    set(3, "mode", ADDON_SETTING_CHOICE, 5, 0, 0);
    settings[3].decl.choices = "first\0second\0";
    set(4, "tint", ADDON_SETTING_COLOUR_RGB, NAN, 0, 0);
    settings[4].decl.defaults[1] = 0.5f;
    settings[4].decl.defaults[2] = 0.25f;
    set(5, "reset", ADDON_SETTING_BUTTON, 0, 0, 0);
    settings[1].decl.label = "Strength";
    settings[1].decl.tooltip = "How strong";
    settings[1].decl.units = "%";
    descriptor.settingCount = 6;
    descriptor.settings = &settings[0].decl;
    descriptor.settingRecordSize = sizeof(PaddedSetting);
    if (kind != "standard") {
        badId = kind;
        settings[2].decl.id = badId.c_str();
    }
}

// Runs as the library is loaded, before the host calls anything: where the environment names a
// marker file, the folder the library was loaded from is added to it, so that a test sees any
// load, even one that the host refuses afterwards.
__attribute__((constructor)) void MarkLoaded() {
    const char* marker = std::getenv("CORVANTA_TEST_ADDON_MARKER");
    if (!marker) return;
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&MarkLoaded), &info);
    char* real = info.dli_fname ? realpath(info.dli_fname, nullptr) : nullptr;
    std::ofstream(marker, std::ios::app) << (real ? real : "?") << "\n";
    std::free(real);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const AddonDescriptor* CorvantaGetAddon() {
    ReadMode();
    Trace("descriptor");
    if (Mode("descriptor") == "null") return nullptr;
    descriptor.size = static_cast<uint32_t>(ModeNumber("size", sizeof descriptor));
    descriptor.api = static_cast<uint32_t>(ModeNumber("api", CORVANTA_ADDON_API));
    descriptor.flags = static_cast<uint32_t>(ModeNumber("flags", 0));
    descriptor.Start = Mode("nostart") == "1" ? nullptr : Start;
    descriptor.Stop = Stop;
    descriptor.ProcessFrame = Mode("noframe") == "1" ? nullptr : ProcessFrame;
    descriptor.Update = Update;
    descriptor.OnEvent = OnEvent;
    descriptor.DescribeSettings = Mode("describe") == "1" ? DescribeSettings : nullptr;
    BuildSettings();
    if (descriptor.size <= sizeof descriptor) return &descriptor;
    // A longer record than this version knows, placed so that its first 88 bytes end a page
    // whose successor is unreadable: reading its tail would crash.
    const long page = sysconf(_SC_PAGESIZE);
    char* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(pages + page, page, PROT_NONE);
    char* place = pages + page - sizeof descriptor;
    std::memcpy(place, &descriptor, sizeof descriptor);
    return reinterpret_cast<const AddonDescriptor*>(place);
}
