#pragma once

// The reduced copies of the game picture that the menus show: the blurred menu backdrop (kind
// 0), the launcher's live preview of the running game (kind 1) and the half-size copy of the
// last screenshot (kind 2), made by the built-in backdrop pass in the overlay's frame and
// handed to ImGui per context. Main thread only.

#include "effects/builtin/backdrop_pass.hpp"

#include <imgui.h>

#include <cstdint>

namespace launcher {

struct BackdropTarget {
    backdrop::Target target;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t generation = 0;
    bool ready = false;
    uint64_t serial = 0;
    double lastRequest = -10;
    ImTextureID texture = 0;
    ImGuiContext* owner = nullptr;
    uint32_t textureGeneration = 0;
};

enum BackdropKind : int { MenuBlur = 0, LivePreview = 1, ScreenshotCopy = 2 };

// What the backdrops need to know of the App's frame, noted by the frame functions.
struct BackdropFrame {
    double now = 0;
    bool attached = false;
    uint64_t serial = 0;  // the App's current picture
    bool gameInFront = false;
};
void NoteBackdropFrame(const BackdropFrame& frame);

// What the frame asks of the backdrops.
struct BackdropWish {
    bool blur = false;         // the menu is open or closing
    bool screenshot = false;   // a screenshot is taken of this frame
    float blurScale = 1;       // the in-game interface scale
    uint32_t windowWidth = 1;  // the overlay window, screen units
};
// Whether UpdateBackdrops reads the picture in the frame last noted.
bool BackdropsRead(const BackdropWish& wish);
void UpdateBackdrops(VkCommandBuffer commands, const GpuImage& picture, float sdrWhite, const BackdropWish& wish);

// Whether a target's picture may be shown in the context for the App's frame.
bool BackdropShowable(const BackdropTarget& target, int kind, const BackdropFrame& frame, ImGuiContext* context);
// The target's picture is out of date: it is not shown until it is made again.
void MarkBackdropNotReady(int kind);
bool BackdropReady(int kind);
// 0 when not available; the size in pixels is written when asked for.
ImTextureID BackdropTexture(int kind, ImVec2* size);
// The launcher's preview size for a picture width: reduced by at least 2 and to about 1280.
uint32_t PreviewDivisor(uint32_t pictureWidth);
// A context going away forgets the textures it owns.
void ForgetBackdropTextures(ImGuiContext* context);
void ReleaseBackdrops();

}  // namespace launcher
