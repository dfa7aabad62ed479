#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/fx_module.hpp"

namespace fx {

struct Effect;

// The kind of a uniform's "source" annotation: which value the runtime writes each frame.
enum class SourceKind : uint8_t {
    none = 0,
    unknown = 1,
    frametime = 2,
    framecount = 3,
    timer = 4,
    date = 5,
    random = 6,
    pingpong = 7,
    key = 8,
    mousebutton = 9,
    mousepoint = 10,
    mousedelta = 11,
    mousewheel = 12,
    overlay_open = 13,
    overlay_active = 14,
    overlay_hovered = 15,
    screenshot = 16,
    bufready_depth = 17,
};

struct SourceParams {
    int32_t int_min = 0;
    int32_t int_max = 32767;
    float float_min = 0.0f;
    float float_max = 0.0f;
    std::array<float, 2> step{0.0f, 0.0f};
    float smoothing = 0.0f;
    int32_t keycode = 0;
    bool toggle = false;
    bool press = false;
};

// One uniform of an effect as the menus show it and presets store it.
struct UniformSetting {
    std::string name;
    std::string label;
    std::string tooltip;
    std::string ui_type;
    std::string category;
    std::string items;  // entries separated by NUL, ending in two NULs when not empty
    std::string text;
    std::string units;
    int32_t spacing = 0;
    bool category_closed = false;
    bool noreset = false;
    std::string source;
    SourceKind source_kind = SourceKind::none;
    SourceParams source_params;
    fxlang::fx_type type;
    uint32_t offset = 0;
    uint32_t size = 0;
    float min = -3.4028235e38f;
    float max = 3.4028235e38f;
    float step = 1.0f;
    bool hidden = false;
    uint64_t uniform_index = 0;

    uint32_t ComponentCount() const;
    // Byte offset of component i in the effect's value buffer.
    uint32_t ComponentOffset(uint32_t i) const;
};

std::string AnnotationString(const std::vector<fxlang::fx_annotation>& annotations, const std::string& name);
int32_t AnnotationInt(const std::vector<fxlang::fx_annotation>& annotations, const std::string& name, int32_t fallback);
float AnnotationFloat(const std::vector<fxlang::fx_annotation>& annotations, const std::string& name, float fallback,
                      uint32_t index);

SourceKind SourceKindOf(const std::string& source);
SourceParams ReadSourceParams(SourceKind kind, const std::vector<fxlang::fx_annotation>& annotations);

// Rebuilds the effect's settings and its zeroed value buffer from its module.
void BuildUniformSettings(Effect& effect);

}  // namespace fx
