/* The contract between Corvanta (the host) and an add-on library, version 1.

   An add-on is a shared library that exports one function, CorvantaGetAddon, returning its
   AddonDescriptor. Every record below is laid out for 64-bit little-endian systems: pointers and
   function pointers 8 bytes, bool one byte, texts NUL-terminated UTF-8. No exception, allocation
   or object of either side crosses the boundary; each side frees only what it allocated.

   Every function of the add-on is called on the host's main thread, one call at a time. Host
   functions and builder and drawing callbacks may be called only from within those calls (host
   functions also during Start), always with the exact pointer the add-on received.

   Records the host hands over begin with their size in bytes, so later versions can append
   fields; reserved fields carry no meaning in version 1 and add-ons leave theirs at 0. Every
   function that can fail gets a 512-byte error buffer that the host zero-fills; the add-on
   writes its reason there as UTF-8 of at most 511 bytes followed by a NUL.

   Shared pictures on this system: an AddonImage handle is a file descriptor of Vulkan device
   memory (VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT) made for a dedicated image with the
   creation parameters in the comment of AddonImage. The frame's fence is a Vulkan timeline
   semaphore exported as a file descriptor (VK_EXTERNAL_SEMAPHORE_HANDLE_TYPE_OPAQUE_FD_BIT).
   The host keeps every descriptor it hands out: import a duplicate (dup), since an import takes
   the descriptor it is given. When the fence handle is 0 the host's driver cannot share a
   semaphore: the host's work up to the wait value is then complete before ProcessFrame is
   called, and the add-on's work must be complete when ProcessFrame returns. */

#ifndef CORVANTA_ADDON_H
#define CORVANTA_ADDON_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CORVANTA_ADDON_API 1

/* AddonDescriptor flags. */
#define ADDON_READS_PICTURE_BEFORE 0x01u  /* joins the before-effects group of every frame */
#define ADDON_WRITES_PICTURE_BEFORE 0x02u /* its output replaces the picture before the effects */
#define ADDON_WRITES_DEPTH 0x04u          /* writes a one-channel float depth image */
#define ADDON_READS_DEPTH 0x08u           /* receives depth an earlier add-on wrote this frame */
#define ADDON_READS_PICTURE_AFTER 0x10u   /* joins the after-effects group of every frame */
#define ADDON_WRITES_PICTURE_AFTER 0x20u  /* its output replaces the picture after the effects */
#define ADDON_TAKES_HDR 0x40u             /* takes 16-bit float scRGB pictures */
#define ADDON_WANTS_INPUT 0x80u           /* the host reads the keyboard every frame for it */
#define ADDON_WRITES_MOTION 0x100u        /* writes two-channel 16-bit float motion vectors */
#define ADDON_READS_MOTION 0x200u         /* receives motion an earlier add-on marked written */

/* AddonSettingDecl types. */
#define ADDON_SETTING_SWITCH 0u
#define ADDON_SETTING_FLOAT 1u
#define ADDON_SETTING_INTEGER 2u
#define ADDON_SETTING_CHOICE 3u
#define ADDON_SETTING_COLOUR_RGB 4u
#define ADDON_SETTING_COLOUR_RGBA 5u
#define ADDON_SETTING_BUTTON 6u

/* AddonEvent kinds. */
#define ADDON_EVENT_ATTACHED 0u
#define ADDON_EVENT_DETACHED 1u
#define ADDON_EVENT_PRESET_LOADED 2u
#define ADDON_EVENT_EFFECTS_CHANGED 3u
#define ADDON_EVENT_EFFECTS_SHOWN 4u
#define ADDON_EVENT_MENU_OPEN 5u
#define ADDON_EVENT_SETTING_CHANGED 6u
#define ADDON_EVENT_SCREENSHOT_SAVED 7u

/* AddonImage kinds and their Vulkan formats. */
#define ADDON_IMAGE_SDR 0u    /* VK_FORMAT_B8G8R8A8_UNORM */
#define ADDON_IMAGE_DEPTH 1u  /* VK_FORMAT_R32_SFLOAT */
#define ADDON_IMAGE_HDR 2u    /* VK_FORMAT_R16G16B16A16_SFLOAT, scRGB */
#define ADDON_IMAGE_MOTION 3u /* VK_FORMAT_R16G16_SFLOAT */

/* Log levels of AddonHostTable.Log; anything else is information. */
#define ADDON_LOG_WARNING 1
#define ADDON_LOG_ERROR 2

#define ADDON_ERROR_SIZE 512u

typedef struct AddonHostTable AddonHostTable;
typedef struct AddonSettingsUi AddonSettingsUi;
typedef struct AddonOverlay AddonOverlay;

/* One declared setting; the host reads 80 bytes of each entry while the library loads. The id
   names the setting in the settings file and presets: it holds no "=", CR or LF and does not
   begin with "[". */
typedef struct AddonSettingDecl {
    const char* id;    /* null counts as the empty text */
    const char* label; /* null: the id is shown */
    uint32_t type;     /* ADDON_SETTING_* */
    float defaults[4];
    float min;
    float max;
    uint32_t reserved;
    const char* choices; /* choice texts one after another, ended by an empty text */
    const char* tooltip;
    const char* group;
    const char* units;
} AddonSettingDecl;

/* Every text the host hands over or returns is valid as its description says; values are four
   floats per declared setting, in declaration order. */
typedef struct AddonStatus {
    uint32_t size; /* 64 */
    bool attached;
    bool effectsOn;
    bool menuOpen;
    bool hdr;
    uint32_t width; /* the effect resolution; 0 when not attached */
    uint32_t height;
    float framesPerSecond;
    uint32_t reserved;
    const char* game;
    const char* executable;
    const char* presetName;
    const char* presetPath;
    double time; /* host clock, seconds */
} AddonStatus;

typedef struct AddonPresetInfo {
    uint32_t size; /* 24 */
    bool current;
    uint8_t reserved[3];
    const char* name;
    const char* path;
} AddonPresetInfo;

typedef struct AddonTechniqueInfo {
    uint32_t size; /* 32 */
    uint32_t effect;
    const char* name;
    const char* effectName;
    bool enabled;
    uint8_t reserved[7];
} AddonTechniqueInfo;

typedef struct AddonUniformInfo {
    uint32_t size; /* 32 */
    uint32_t kind; /* 0 boolean, 1 signed integer, 2 unsigned integer, 3 float */
    const char* name;
    uint32_t components;
    float min;
    float max;
    uint32_t reserved;
} AddonUniformInfo;

typedef struct AddonEvent {
    uint32_t size; /* 24 */
    uint32_t kind; /* ADDON_EVENT_* */
    uint32_t value;
    uint32_t reserved;
    const char* text; /* never null */
} AddonEvent;

typedef struct AddonUpdateInfo {
    uint32_t size; /* 24 */
    uint32_t reserved;
    const float* values;
    double time;
} AddonUpdateInfo;

/* A shared image: 2D, the frame's width and height, one mip level, one layer, one sample,
   optimal tiling, exclusive sharing, the kind's format, usage transfer source and destination,
   sampled and colour attachment, plus storage when the format supports storage images with
   optimal tiling. The host keeps it in VK_IMAGE_LAYOUT_GENERAL and owned by
   VK_QUEUE_FAMILY_EXTERNAL between uses. */
typedef struct AddonImage {
    uint64_t handle; /* 0: no image */
    uint32_t kind;   /* ADDON_IMAGE_* */
    uint32_t reserved;
} AddonImage;

typedef struct AddonFrame {
    uint32_t size;  /* 144 */
    uint32_t stage; /* 0 before the effects, 1 after them */
    uint32_t width;
    uint32_t height;
    uint64_t resourceGeneration; /* changed: import every handle again */
    uint64_t frameNumber;
    AddonImage input;
    AddonImage output; /* all zero unless the add-on writes a new picture in this stage */
    AddonImage depth;
    uint64_t fenceHandle;
    uint64_t waitValue;   /* the add-on's work waits until the fence reaches this */
    uint64_t signalValue; /* and signals this when done */
    const float* values;
    float whiteLevel; /* SDR white of an HDR input, else 1 */
    uint32_t reserved;
    double time;
    AddonImage motion;
} AddonFrame;

typedef struct AddonDescriptor {
    uint32_t size; /* at least 88 */
    uint32_t api;  /* CORVANTA_ADDON_API */
    uint32_t flags;
    uint32_t settingCount;
    const AddonSettingDecl* settings;
    uint32_t settingRecordSize; /* at least 80 when there are settings */
    uint32_t reserved;
    void* (*Start)(const AddonHostTable* host, char* error, uint32_t errorSize);
    void (*Stop)(void* instance);
    bool (*ProcessFrame)(void* instance, const AddonFrame* frame, char* error, uint32_t errorSize);
    bool (*Update)(void* instance, const AddonUpdateInfo* info, char* error, uint32_t errorSize);
    void (*OnEvent)(void* instance, const AddonEvent* event);
    void (*DescribeSettings)(void* instance, const AddonSettingsUi* ui);
    void (*DrawOverlay)(void* instance, const AddonOverlay* overlay);
} AddonDescriptor;

struct AddonHostTable {
    uint32_t size; /* 232 */
    uint32_t api;  /* CORVANTA_ADDON_API */
    const char* hostVersion;
    const char* addonFolder; /* ends in "/" */
    const char* dataFolder;  /* ends in "/" */
    uint64_t gpuLuid;        /* the Vulkan device's LUID, 0 when it reports none */
    void (*Log)(const AddonHostTable* host, int32_t level, const char* text);
    const AddonStatus* (*GetStatus)(const AddonHostTable* host);
    void (*ShowNotice)(const AddonHostTable* host, const char* text);
    void (*SetEffectsOn)(const AddonHostTable* host, bool on);
    void (*RequestScreenshot)(const AddonHostTable* host);
    bool (*IsKeyDown)(const AddonHostTable* host, uint32_t virtualKey);
    void (*SetSetting)(const AddonHostTable* host, uint32_t setting, const float* values);
    uint32_t (*ListPresets)(const AddonHostTable* host);
    const AddonPresetInfo* (*GetPresetInfo)(const AddonHostTable* host, uint32_t index);
    bool (*LoadPreset)(const AddonHostTable* host, uint32_t index);
    uint64_t (*ChangeCount)(const AddonHostTable* host);
    uint32_t (*TechniqueCount)(const AddonHostTable* host);
    const AddonTechniqueInfo* (*GetTechniqueInfo)(const AddonHostTable* host, uint32_t technique);
    int32_t (*FindTechnique)(const AddonHostTable* host, const char* name, const char* effectName);
    void (*SetTechniqueEnabled)(const AddonHostTable* host, uint32_t technique, bool enabled);
    int32_t (*FindEffect)(const AddonHostTable* host, const char* effectName);
    uint32_t (*UniformCount)(const AddonHostTable* host, uint32_t effect);
    const AddonUniformInfo* (*GetUniformInfo)(const AddonHostTable* host, uint32_t effect, uint32_t uniform);
    int32_t (*FindUniform)(const AddonHostTable* host, uint32_t effect, const char* name);
    uint32_t (*GetUniformFloats)(const AddonHostTable* host, uint32_t effect, uint32_t uniform, float* out,
                                 uint32_t count);
    uint32_t (*GetUniformInts)(const AddonHostTable* host, uint32_t effect, uint32_t uniform, int32_t* out,
                               uint32_t count);
    bool (*SetUniformFloats)(const AddonHostTable* host, uint32_t effect, uint32_t uniform, const float* in,
                             uint32_t count);
    bool (*SetUniformInts)(const AddonHostTable* host, uint32_t effect, uint32_t uniform, const int32_t* in,
                           uint32_t count);
    void (*MarkMotionWritten)(const AddonHostTable* host);
};

/* A label's shown text is the part before its first "##"; the whole label is the control's id,
   unique among the add-on's controls and the same from one description to the next. */
struct AddonSettingsUi {
    uint64_t size; /* 88; host data follows */
    void (*Label)(const AddonSettingsUi* ui, const char* label);
    void (*Text)(const AddonSettingsUi* ui, const char* text);
    void (*Progress)(const AddonSettingsUi* ui, const char* label, float fraction);
    bool (*Button)(const AddonSettingsUi* ui, const char* label);
    bool (*Checkbox)(const AddonSettingsUi* ui, const char* label, bool* value);
    bool (*SliderFloat)(const AddonSettingsUi* ui, const char* label, float* value, float min, float max);
    bool (*SliderInt)(const AddonSettingsUi* ui, const char* label, int32_t* value, int32_t min, int32_t max);
    bool (*Combo)(const AddonSettingsUi* ui, const char* label, int32_t* index, const char* choices);
    bool (*Colour)(const AddonSettingsUi* ui, const char* label, float* value, bool alpha);
    void (*Tooltip)(const AddonSettingsUi* ui, const char* text);
};

/* Positions and sizes in overlay units (pixels of the effect resolution); colours 0xRRGGBBAA. */
struct AddonOverlay {
    uint32_t size; /* 80; host data follows */
    float width;
    float height;
    float scale;
    float mouseX;
    float mouseY;
    const float* values;
    double time;
    void (*Line)(const AddonOverlay* overlay, float x1, float y1, float x2, float y2, uint32_t colour, float thickness);
    void (*Rect)(const AddonOverlay* overlay, float x, float y, float width, float height, uint32_t colour,
                 float rounding, float thickness);
    void (*Circle)(const AddonOverlay* overlay, float x, float y, float radius, uint32_t colour, float thickness);
    void (*Text)(const AddonOverlay* overlay, float x, float y, float size, uint32_t colour, const char* text);
    float (*TextWidth)(const AddonOverlay* overlay, float size, const char* text);
};

/* The one export of an add-on library; null means "not an add-on". */
typedef const AddonDescriptor* (*CorvantaGetAddonFunction)(void);

#ifdef __cplusplus
}
#endif

/* The layout is the contract: every size and offset is checked where the header is compiled. */
#ifdef __cplusplus
#define CORVANTA_ADDON_CHECK(condition) static_assert(condition, #condition)
#else
#define CORVANTA_ADDON_CHECK(condition) _Static_assert(condition, #condition)
#endif

CORVANTA_ADDON_CHECK(sizeof(bool) == 1);
CORVANTA_ADDON_CHECK(sizeof(void*) == 8);

CORVANTA_ADDON_CHECK(sizeof(AddonDescriptor) == 88);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, api) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, flags) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, settingCount) == 12);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, settings) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, settingRecordSize) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, reserved) == 28);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, Start) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, Stop) == 40);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, ProcessFrame) == 48);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, Update) == 56);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, OnEvent) == 64);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, DescribeSettings) == 72);
CORVANTA_ADDON_CHECK(offsetof(AddonDescriptor, DrawOverlay) == 80);

CORVANTA_ADDON_CHECK(sizeof(AddonSettingDecl) == 80);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, label) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, type) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, defaults) == 20);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, min) == 36);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, max) == 40);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, reserved) == 44);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, choices) == 48);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, tooltip) == 56);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, group) == 64);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingDecl, units) == 72);

CORVANTA_ADDON_CHECK(sizeof(AddonHostTable) == 232);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, api) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, hostVersion) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, addonFolder) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, dataFolder) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, gpuLuid) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, Log) == 40 + 8 * 0);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, GetStatus) == 40 + 8 * 1);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, ShowNotice) == 40 + 8 * 2);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, SetEffectsOn) == 40 + 8 * 3);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, RequestScreenshot) == 40 + 8 * 4);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, IsKeyDown) == 40 + 8 * 5);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, SetSetting) == 40 + 8 * 6);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, ListPresets) == 40 + 8 * 7);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, GetPresetInfo) == 40 + 8 * 8);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, LoadPreset) == 40 + 8 * 9);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, ChangeCount) == 40 + 8 * 10);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, TechniqueCount) == 40 + 8 * 11);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, GetTechniqueInfo) == 40 + 8 * 12);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, FindTechnique) == 40 + 8 * 13);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, SetTechniqueEnabled) == 40 + 8 * 14);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, FindEffect) == 40 + 8 * 15);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, UniformCount) == 40 + 8 * 16);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, GetUniformInfo) == 40 + 8 * 17);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, FindUniform) == 40 + 8 * 18);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, GetUniformFloats) == 40 + 8 * 19);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, GetUniformInts) == 40 + 8 * 20);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, SetUniformFloats) == 40 + 8 * 21);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, SetUniformInts) == 40 + 8 * 22);
CORVANTA_ADDON_CHECK(offsetof(AddonHostTable, MarkMotionWritten) == 40 + 8 * 23);

CORVANTA_ADDON_CHECK(sizeof(AddonStatus) == 64);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, attached) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, effectsOn) == 5);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, menuOpen) == 6);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, hdr) == 7);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, width) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, height) == 12);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, framesPerSecond) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, reserved) == 20);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, game) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, executable) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, presetName) == 40);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, presetPath) == 48);
CORVANTA_ADDON_CHECK(offsetof(AddonStatus, time) == 56);

CORVANTA_ADDON_CHECK(sizeof(AddonPresetInfo) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonPresetInfo, current) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonPresetInfo, reserved) == 5);
CORVANTA_ADDON_CHECK(offsetof(AddonPresetInfo, name) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonPresetInfo, path) == 16);

CORVANTA_ADDON_CHECK(sizeof(AddonTechniqueInfo) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonTechniqueInfo, effect) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonTechniqueInfo, name) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonTechniqueInfo, effectName) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonTechniqueInfo, enabled) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonTechniqueInfo, reserved) == 25);

CORVANTA_ADDON_CHECK(sizeof(AddonUniformInfo) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonUniformInfo, kind) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonUniformInfo, name) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonUniformInfo, components) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonUniformInfo, min) == 20);
CORVANTA_ADDON_CHECK(offsetof(AddonUniformInfo, max) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonUniformInfo, reserved) == 28);

CORVANTA_ADDON_CHECK(sizeof(AddonEvent) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonEvent, kind) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonEvent, value) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonEvent, reserved) == 12);
CORVANTA_ADDON_CHECK(offsetof(AddonEvent, text) == 16);

CORVANTA_ADDON_CHECK(sizeof(AddonUpdateInfo) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonUpdateInfo, reserved) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonUpdateInfo, values) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonUpdateInfo, time) == 16);

CORVANTA_ADDON_CHECK(sizeof(AddonImage) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonImage, kind) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonImage, reserved) == 12);

CORVANTA_ADDON_CHECK(sizeof(AddonFrame) == 144);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, stage) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, width) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, height) == 12);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, resourceGeneration) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, frameNumber) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, input) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, output) == 48);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, depth) == 64);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, fenceHandle) == 80);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, waitValue) == 88);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, signalValue) == 96);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, values) == 104);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, whiteLevel) == 112);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, reserved) == 116);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, time) == 120);
CORVANTA_ADDON_CHECK(offsetof(AddonFrame, motion) == 128);

CORVANTA_ADDON_CHECK(sizeof(AddonSettingsUi) == 88);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Label) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Text) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Progress) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Button) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Checkbox) == 40);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, SliderFloat) == 48);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, SliderInt) == 56);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Combo) == 64);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Colour) == 72);
CORVANTA_ADDON_CHECK(offsetof(AddonSettingsUi, Tooltip) == 80);

CORVANTA_ADDON_CHECK(sizeof(AddonOverlay) == 80);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, width) == 4);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, height) == 8);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, scale) == 12);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, mouseX) == 16);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, mouseY) == 20);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, values) == 24);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, time) == 32);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, Line) == 40);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, Rect) == 48);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, Circle) == 56);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, Text) == 64);
CORVANTA_ADDON_CHECK(offsetof(AddonOverlay, TextWidth) == 72);

#undef CORVANTA_ADDON_CHECK

#endif
