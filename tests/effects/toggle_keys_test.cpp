/*
 * Sets key states by hand on a Runtime and checks when HandleToggleKeys flips a technique. A
 * technique flips when its key is in keys_pressed and the modifiers in keys_down match exactly,
 * unless effects are still being prepared.
 */
#include <gtest/gtest.h>

#include "effects/runtime.hpp"

namespace fx {
namespace {

constexpr uint8_t kF5 = 0x74;
constexpr uint8_t kCtrl = 0x11;
constexpr uint8_t kLeftShift = 0xA0;

TEST(ToggleKeys, AKeyFiresOnlyWithExactlyItsModifiers)
{
    struct Case {
        std::vector<uint8_t> held;
        bool fires;
    };
    const Case cases[] = {
        {{}, false},
        {{kCtrl}, true},
        {{0xA3}, true},  // right Ctrl
        {{kCtrl, kLeftShift}, false},
    };
    for (const Case& c : cases) {
        Runtime runtime;
        Technique technique;
        // The 1 after the key asks for Ctrl and the zeros demand that the other modifiers are up,
        // which is why adding left Shift stops the toggle.
        technique.toggle_key = {kF5, 1, 0, 0};
        technique.timeout = 500;
        runtime.techniques.push_back(technique);
        runtime.keys_pressed[kF5] = 1;
        for (uint8_t key : c.held) runtime.keys_down[key] = 1;
        runtime.HandleToggleKeys();
        EXPECT_EQ(runtime.techniques[0].enabled, c.fires);
        EXPECT_EQ(runtime.preset_changed, c.fires);
        if (c.fires) {
            // Switching on loads the time-out of 500 into time_left. The pressed flag stays set,
            // so the next call flips the technique back.
            EXPECT_EQ(runtime.techniques[0].time_left, 500.0f);
            // Switching off ends the running time-out.
            runtime.HandleToggleKeys();
            EXPECT_FALSE(runtime.techniques[0].enabled);
            EXPECT_EQ(runtime.techniques[0].time_left, 0.0f);
        }
    }
}

TEST(ToggleKeys, NothingFlipsWhileEffectsArePrepared)
{
    Runtime runtime;
    Technique technique;
    technique.toggle_key = {kF5, 0, 0, 0};
    runtime.techniques.push_back(technique);
    runtime.keys_pressed[kF5] = 1;
    runtime.gpu_pending = true;
    runtime.HandleToggleKeys();
    // Cleared first, so that the second call meets the reload request alone.
    runtime.gpu_pending = false;
    runtime.reload_requested = true;
    runtime.HandleToggleKeys();
    EXPECT_FALSE(runtime.techniques[0].enabled);
}

}  // namespace
}  // namespace fx
