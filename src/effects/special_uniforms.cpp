/*
 * Feeds the uniforms whose value the runtime supplies instead of the user. A source name is turned
 * into a kind and its annotations into SourceParams; the update then reads both from each setting
 * and writes the matching value. Ping-pong, toggle and wheel sources keep their state in the
 * uniform itself, so they are read back, advanced and written again. All random draws share one
 * generator.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>
#include <unordered_map>

#include "effects/runtime.hpp"
#include "effects/value_kinds.hpp"

namespace fx {

namespace {

struct SourceName {
    const char* text;
    SourceKind kind;
};

// Two names may share a kind: the ui_ names are the same sources as the overlay_ ones. The texts
// must stay string literals, because the lookup map keeps views of them and no copies.
constexpr SourceName kSourceNames[] = {
    {"frametime", SourceKind::frametime},
    {"framecount", SourceKind::framecount},
    {"timer", SourceKind::timer},
    {"date", SourceKind::date},
    {"random", SourceKind::random},
    {"pingpong", SourceKind::pingpong},
    {"key", SourceKind::key},
    {"mousebutton", SourceKind::mousebutton},
    {"mousepoint", SourceKind::mousepoint},
    {"mousedelta", SourceKind::mousedelta},
    {"mousewheel", SourceKind::mousewheel},
    {"overlay_open", SourceKind::overlay_open},
    {"ui_open", SourceKind::overlay_open},
    {"overlay_active", SourceKind::overlay_active},
    {"ui_active", SourceKind::overlay_active},
    {"overlay_hovered", SourceKind::overlay_hovered},
    {"ui_hovered", SourceKind::overlay_hovered},
    {"screenshot", SourceKind::screenshot},
    {"bufready_depth", SourceKind::bufready_depth},
};

// One generator for the whole process, used from the main thread only; values 0 to 32767.
int32_t RandomValue()
{
    static std::minstd_rand generator(std::random_device{}());
    static std::uniform_int_distribution<int32_t> range(0, 32767);
    return range(generator);
}

// The setting's index + 1 when the menu item belongs to this effect, 0 for another effect's
// setting, else whether any item is active or hovered at all.
int32_t MenuItemState(const Effect& effect, bool menuOpen, const UniformSetting* setting, bool anyItem)
{
    if (!menuOpen) return 0;
    if (setting != nullptr) {
        const UniformSetting* first = effect.settings.data();
        // The settings lie in one contiguous vector, so a pointer inside its range gives both the
        // owner and the index: the third setting yields 3. The + 1 keeps 0 free for no match. The
        // pointer is compared and subtracted here, not followed.
        if (setting >= first && setting < first + effect.settings.size()) {
            return static_cast<int32_t>(setting - first) + 1;
        }
        return 0;
    }
    return anyItem ? 1 : 0;
}

// min + r mod (|max - min| + 1); the span is taken in 64 bits, so the full int range neither
// overflows nor divides by zero.
int32_t RandomInRange(const SourceParams& params)
{
    // With min 10 and max 12 the span is 3, and a draw of 32767 gives 10 + 1 = 11. A draw has
    // 32768 possible values, so a wider range yields just the first 32768 values from min up.
    const int64_t span = std::llabs(int64_t(params.int_max) - int64_t(params.int_min)) + 1;
    const int64_t value = int64_t(params.int_min) + RandomValue() % span;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Moves value between the two limits and turns direction round on reaching one. Both are read and
// written in place and live in the uniform's two components; a direction of 0, as in a fresh
// uniform, counts as upward. The step is in units per second: a step of 2 over a 16 ms frame moves
// 0.032.
void PingPong(const SourceParams& params, float frameTimeMs, float& value, float& direction)
{
    const float low = params.float_min, high = params.float_max;
    float step = params.step[0];
    // A second step value makes the speed random on each call. Steps 2 and 5 give a divisor of 4,
    // and a draw of 10 gives 2 + 2 = 4. A zero divisor is skipped because fmod would return NaN,
    // which would then stay in the uniform.
    if (params.step[1] != 0.0f) {
        const float divisor = params.step[1] - step + 1.0f;
        if (divisor != 0.0f) step += std::fmod(static_cast<float>(RandomValue()), divisor);
    }
    const float seconds = frameTimeMs / 1000.0f;
    if (direction >= 0.0f) {
        // Smoothing slows the movement near the limit by as much as value has entered the
        // smoothing zone. With smoothing 0.5, high 1 and value 0.8 the excess is 0.3, so a step of
        // 1 becomes 0.7. The floor of 0.05 keeps value moving, or it could stop short of the limit
        // and never turn.
        const float excess = std::max(0.0f, params.smoothing - (high - value));
        value += std::max(0.05f, step - excess) * seconds;
        if (value >= high) {
            value = high;
            direction = -1.0f;
        }
        return;
    }
    const float excess = std::max(0.0f, params.smoothing - (value - low));
    value -= std::max(0.05f, step - excess) * seconds;
    if (value <= low) {
        value = low;
        direction = 1.0f;
    }
}

}  // namespace

// An empty source gives none and a name missing from the table gives unknown, so callers can tell
// the two apart. Names match exactly, case included. The map is built once, on the first call.
SourceKind SourceKindOf(const std::string& source)
{
    if (source.empty()) return SourceKind::none;
    static const std::unordered_map<std::string_view, SourceKind> kinds = [] {
        std::unordered_map<std::string_view, SourceKind> map;
        for (const SourceName& name : kSourceNames) map.emplace(name.text, name.kind);
        return map;
    }();
    const auto found = kinds.find(source);
    return found == kinds.end() ? SourceKind::unknown : found->second;
}

// Fields that a kind does not use keep the defaults of SourceParams.
SourceParams ReadSourceParams(SourceKind kind, const std::vector<fxlang::fx_annotation>& annotations)
{
    SourceParams params;
    switch (kind) {
    case SourceKind::random:
        params.int_min = AnnotationInt(annotations, "min", 0);
        params.int_max = AnnotationInt(annotations, "max", 32767);
        break;
    case SourceKind::pingpong:
        params.float_min = AnnotationFloat(annotations, "min", 0.0f, 0);
        params.float_max = AnnotationFloat(annotations, "max", 1.0f, 0);
        params.step = {AnnotationFloat(annotations, "step", 0.0f, 0), AnnotationFloat(annotations, "step", 0.0f, 1)};
        params.smoothing = AnnotationFloat(annotations, "smoothing", 0.0f, 0);
        break;
    case SourceKind::key:
    case SourceKind::mousebutton: {
        params.keycode = AnnotationInt(annotations, "keycode", 0);
        const std::string mode = AnnotationString(annotations, "mode");
        // Toggle wins over press: mode "press" together with a nonzero toggle annotation still
        // toggles. With neither, the uniform follows the held state.
        params.toggle = mode == "toggle" || AnnotationInt(annotations, "toggle", 0) != 0;
        params.press = !params.toggle && mode == "press";
        break;
    }
    case SourceKind::mousewheel:
        // Equal limits, as with both annotations absent, mean that the wheel value is not clamped.
        params.float_min = AnnotationFloat(annotations, "min", 0.0f, 0);
        params.float_max = AnnotationFloat(annotations, "max", 0.0f, 0);
        params.step[0] = AnnotationFloat(annotations, "step", 0.0f, 0);
        // A step of 0 would multiply every wheel movement away.
        if (params.step[0] == 0.0f) params.step[0] = 1.0f;
        break;
    default: break;
    }
    return params;
}

// Each call advances the ping-pong, wheel and toggle states, so a second call in one frame would
// count the same input twice. Settings with no source or an unknown one are left untouched.
void Runtime::UpdateSpecialUniforms(Effect& effect)
{
    for (const UniformSetting& setting : effect.settings) {
        const SourceParams& params = setting.source_params;
        const auto writeInt = [&](int32_t value) { SetUniformInts(effect, setting, &value, 1); };
        switch (setting.source_kind) {
        case SourceKind::frametime: SetUniformFloats(effect, setting, &frame_time_ms, 1); break;
        case SourceKind::framecount:
            if (IsFloatKind(setting.type.base)) {
                const float count = static_cast<float>(frame_count);
                SetUniformFloats(effect, setting, &count, 1);
            } else if (setting.type.base == fxlang::fx_type::t_bool) {
                // A bool alternates with the lowest bit of the count: frame 4 gives 1, frame 5
                // gives 0.
                writeInt(static_cast<int32_t>(~frame_count & 1u));
            } else {
                writeInt(static_cast<int32_t>(frame_count));
            }
            break;
        case SourceKind::timer: {
            const int64_t nanoseconds =
                std::chrono::duration_cast<std::chrono::nanoseconds>(last_frame_time - start_time).count();
            // A float holds whole milliseconds exactly up to 16777216, about 4.7 hours; beyond
            // that the timer moves in coarser steps.
            const float milliseconds = static_cast<float>(nanoseconds) / 1000000.0f;
            SetUniformFloats(effect, setting, &milliseconds, 1);
            break;
        }
        case SourceKind::date: {
            const std::time_t now = std::time(nullptr);
            const std::tm* local = std::localtime(&now);
            if (local == nullptr) break;
            // The fourth value is the seconds since local midnight: 13:30:05 gives 48605. The C
            // library counts years from 1900 and months from 0.
            const int32_t date[4] = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                                     local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec};
            SetUniformInts(effect, setting, date, 4);
            break;
        }
        case SourceKind::random: writeInt(RandomInRange(params)); break;
        case SourceKind::pingpong: {
            float state[2] = {0.0f, 0.0f};
            GetUniformFloats(effect, setting, state, 2);
            PingPong(params, frame_time_ms, state[0], state[1]);
            SetUniformFloats(effect, setting, state, 2);
            break;
        }
        case SourceKind::key:
        case SourceKind::mousebutton: {
            const bool isKey = setting.source_kind == SourceKind::key;
            const int32_t code = params.keycode;
            // The range check must come before the arrays are indexed. Keycode 0, the default,
            // leaves a key uniform unchanged but is a valid mouse button.
            if (isKey ? (code < 8 || code > 255) : (code < 0 || code > 4)) break;
            const bool down = isKey ? keys_down[code] != 0 : buttons_down[code] != 0;
            const bool pressed = isKey ? keys_pressed[code] != 0 : buttons_pressed[code] != 0;
            int32_t value = down;
            if (params.toggle) {
                int32_t current = 0;
                GetUniformInts(effect, setting, &current, 1);
                // A press flips the stored state; otherwise it is written back as 0 or 1.
                value = pressed ? current == 0 : current != 0;
            } else if (params.press) {
                value = pressed;
            }
            writeInt(value);
            break;
        }
        case SourceKind::mousepoint: {
            const float point[2] = {mouse_x, mouse_y};
            SetUniformFloats(effect, setting, point, 2);
            break;
        }
        case SourceKind::mousedelta: {
            const float delta[2] = {mouse_delta_x, mouse_delta_y};
            SetUniformFloats(effect, setting, delta, 2);
            break;
        }
        case SourceKind::mousewheel: {
            float wheel[2] = {0.0f, 0.0f};
            GetUniformFloats(effect, setting, wheel, 2);
            wheel[1] = wheel_delta;
            // The first component accumulates and the second holds the latest movement alone: from
            // 3, a delta of 2 with step 0.5 gives 4 and 2.
            wheel[0] += wheel_delta * params.step[0];
            if (params.float_min != params.float_max) {
                // std::clamp needs its lower bound first, so limits given in reverse are put in
                // order.
                wheel[0] = std::clamp(wheel[0], std::min(params.float_min, params.float_max),
                                      std::max(params.float_min, params.float_max));
            }
            SetUniformFloats(effect, setting, wheel, 2);
            break;
        }
        case SourceKind::overlay_open: writeInt(overlay_open); break;
        case SourceKind::overlay_active:
            writeInt(MenuItemState(effect, overlay_open, active_setting, item_active));
            break;
        case SourceKind::overlay_hovered:
            writeInt(MenuItemState(effect, overlay_open, hovered_setting, item_hovered));
            break;
        case SourceKind::screenshot: writeInt(screenshot_frame); break;
        case SourceKind::bufready_depth: writeInt(depth_wanted); break;
        default: break;
        }
    }
}

}  // namespace fx
