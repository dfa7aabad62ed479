#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fx {

struct Effect;

// A Windows virtual-key code (0: none) with the modifiers that must be held exactly.
struct ToggleKey {
    uint32_t key_code = 0;
    uint32_t ctrl = 0;
    uint32_t shift = 0;
    uint32_t alt = 0;
};

// One technique of a loaded effect in the runtime's run list.
struct Technique {
    std::string name;
    std::string label;
    std::string tooltip;
    uint64_t effect_index = 0;
    uint64_t technique_index = 0;
    bool enabled = false;
    bool listed_off = false;
    bool hidden = false;
    bool enabled_by_annotation = false;
    bool enabled_in_screenshot = false;
    int32_t timeout = 0;     // milliseconds; 0 runs until switched off
    float time_left = 0.0f;  // milliseconds
    ToggleKey toggle_key;
    bool toggle_key_from_preset = false;
    float gpu_ms = 0.0f;
};

// What the last compile of a technique said of it: while its effect does not compile, the
// record that keeps its place shows the same.
struct KnownTechnique {
    std::string label;
    std::string tooltip;
    bool hidden = false;
};

// The technique's name, "@" and its effect's file name.
std::string TechniqueId(const Technique& technique, const Effect& effect);

// The stored order with the current ids merged in; keepsPlace tells which stored ids that are
// not current keep their place (those of effects that have not loaded yet or did not compile).
std::vector<std::string> MergeSortingKeys(const std::vector<std::string>& current,
                                          const std::vector<std::string>& stored,
                                          const std::function<bool(const std::string&)>& keepsPlace);

}  // namespace fx
