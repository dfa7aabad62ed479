#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One control that an add-on described through its settings builder, as the launcher shows it.
struct AddonControl {
    enum Kind : uint32_t { Label, Text, Progress, Button, Switch, FloatSlider, IntSlider, List, Colour };

    uint32_t kind = Label;
    std::string label;  // the shown part, before the first "##"
    std::string id;     // the whole label; empty for a text
    std::string tooltip;
    float min = 0.0f;
    float max = 1.0f;
    uint32_t components = 1;
    std::array<float, 4> values{};
    std::vector<std::string> choices;
};
