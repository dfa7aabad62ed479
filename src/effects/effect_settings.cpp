/*
 * Turns the uniforms of a compiled effect into its list of settings and a zeroed value block.
 * BuildUniformSettings hands each uniform to MakeSetting, which reads the annotations and passes a
 * default for the numeric ones. Settings keep the order of the uniforms, so position and
 * uniform_index agree. The two component methods then tell how many scalars a setting has and
 * where each one lies in the block.
 */
#include <algorithm>

#include "effects/effect.hpp"
#include "effects/uniform_setting.hpp"
#include "effects/value_kinds.hpp"

namespace fx {

namespace {

// List entries end in one NUL each and the list in a second one, however the text ended.
std::string TerminateItems(std::string items)
{
    if (items.empty()) return items;
    // Text ending without a NUL, as "A\0B", gets two; "A\0B\0" gets one. The check for empty text
    // must come first, since back() needs a character.
    items.append(items.back() == '\0' ? 1 : 2, '\0');
    return items;
}

UniformSetting MakeSetting(const fxlang::fx_uniform& uniform, uint64_t index)
{
    const std::vector<fxlang::fx_annotation>& a = uniform.annotations;
    UniformSetting setting;
    setting.name = uniform.name;
    setting.type = uniform.type;
    setting.size = uniform.size;
    setting.offset = uniform.offset;
    setting.uniform_index = index;
    setting.label = AnnotationString(a, "ui_label");
    if (setting.label.empty()) setting.label = uniform.name;
    setting.tooltip = AnnotationString(a, "ui_tooltip");
    setting.ui_type = AnnotationString(a, "ui_type");
    setting.category = AnnotationString(a, "ui_category");
    setting.text = AnnotationString(a, "ui_text");
    setting.units = AnnotationString(a, "ui_units");
    setting.spacing = AnnotationInt(a, "ui_spacing", 0);
    setting.category_closed = AnnotationInt(a, "ui_category_closed", 0) != 0;
    setting.noreset = AnnotationInt(a, "noreset", 0) != 0;
    setting.source = AnnotationString(a, "source");
    // The kind must be known before the next line, which reads the parameters according to it.
    setting.source_kind = SourceKindOf(setting.source);
    setting.source_params = ReadSourceParams(setting.source_kind, a);
    setting.items = TerminateItems(AnnotationString(a, "ui_items"));
    setting.min = AnnotationFloat(a, "ui_min", -3.4028235e38f, 0);
    setting.max = AnnotationFloat(a, "ui_max", 3.4028235e38f, 0);
    setting.step = AnnotationFloat(a, "ui_step", IsFloatKind(uniform.type.base) ? 0.001f : 1.0f, 0);
    // Void, string, struct and object uniforms are never shown.
    setting.hidden = AnnotationInt(a, "hidden", 0) != 0 || !setting.source.empty() || !uniform.type.numeric_base();
    return setting;
}

}  // namespace

uint32_t UniformSetting::ComponentCount() const
{
    // A negative or zero array length counts as one element. Four elements of 3 rows and 1 column
    // give 12.
    const uint32_t elements = type.array_length > 0 ? static_cast<uint32_t>(type.array_length) : 1;
    return elements * type.rows * type.cols;
}

uint32_t UniformSetting::ComponentOffset(uint32_t i) const
{
    // At least 1, because rows is a divisor below.
    const uint32_t rows = std::max<uint32_t>(type.rows, 1);
    const uint32_t columns = type.cols;
    // Matrix rows and array elements each take 16 bytes of the uniform block.
    if (type.numeric_base() && columns > 1) {
        const uint32_t perMatrix = rows * columns;
        // With 3 rows and 3 columns, component 10 is element 1 of matrix 1: 16 * (1 * 3 + 0) + 4 *
        // 1 = 52 bytes past offset.
        const uint32_t matrix = i / perMatrix, element = i % perMatrix;
        return offset + 16 * (matrix * rows + element / columns) + 4 * (element % columns);
    }
    // In an array of 3-row vectors, component 4 lies at 16 * 1 + 4 * 1 = 20.
    if (type.array_length != 0) return offset + 16 * (i / rows) + 4 * (i % rows);
    return offset + 4 * i;
}

void BuildUniformSettings(Effect& effect)
{
    effect.settings.clear();
    // Rounded up to whole 16-byte rows, so 20 becomes 32; widening first keeps the addition from
    // wrapping. Values held before are lost.
    const uint64_t bytes = (uint64_t(effect.module.uniform_block_size) + 15) / 16 * 16;
    effect.values.assign(bytes, 0);
    const std::vector<fxlang::fx_uniform>& uniforms = effect.module.uniforms;
    effect.settings.reserve(uniforms.size());
    for (uint64_t index = 0; index < uniforms.size(); ++index) {
        effect.settings.push_back(MakeSetting(uniforms[index], index));
    }
}

}  // namespace fx
