/*
 * Checks how an effect source file becomes an Effect: which macros the source sees, what the
 * result lists, and what is left after a failure or a cancel. The fixture writes each source into
 * a temporary folder and compiles it for a 640 by 360 buffer. A finished effect does not show its
 * macros, so a probe source turns them into texture sizes, which the tests read back from the
 * module.
 */
#include "effects/effect_compile.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace fx {
namespace {

using testing_support::FullscreenVS;

// Shows the macros it was compiled with through the sizes of textures it declares.
const char* const MacroProbe = R"(
#ifndef MY_OPTION9
#define MY_OPTION9 1
#endif
#ifndef SHORT
#define SHORT 1
#endif
#ifndef USE_INCLUDE_PATH
#define USE_INCLUDE_PATH 1
#endif
texture2D WidthTex { Width = BUFFER_WIDTH; Height = 1; };
texture2D OptionTex { Width = MY_OPTION9; Height = 1; };
texture2D SpaceTex { Width = BUFFER_COLOR_SPACE; Height = BUFFER_COLOR_BIT_DEPTH; };
texture2D FormatTex { Width = BUFFER_COLOR_FORMAT; Height = 1; };
)";

// The pass names a vertex shader that this text does not define, so a test must put the
// FullscreenVS source in front of it before compiling.
const char* const GatherEffect = R"(
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };
float4 GatherPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return tex2Dgather(BackBuffer, uv, 2);
}
technique Gather
{
    pass
    {
        VertexShader = FullscreenVS;
        PixelShader = GatherPS;
    }
}
)";

// Throws when the name is absent, which ends the test with that name instead of comparing a
// made-up texture. The reference points into the effect and lasts only as long as its texture list
// is unchanged.
const fxlang::fx_texture& Texture(const Effect& effect, const std::string& name) {
    for (const fxlang::fx_texture& texture : effect.module.textures)
        if (texture.name == name) return texture;
    throw std::runtime_error("no texture " + name);
}

class CompileEffectTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_.path() / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a compile opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    bool Compile(Effect& effect, const std::filesystem::path& path,
                 const std::vector<Definition>& definitions, bool hdr = false) {
        CompileOptions options;
        options.width = 640;
        options.height = 360;
        options.hdr = hdr;
        // The last argument is asked whether to cancel; false lets the compile run through.
        return CompileEffect(effect, path, definitions, options, [] { return false; });
    }

    TempFolder folder_;
};

TEST(PredefinedMacrosTest, PredefinedComeFirstAndDefinitionsFollow) {
    CompileOptions options;
    options.width = 1920;
    options.height = 1080;
    // 65536 + 5, so the expected text is the decimal 65541: the ids reach the macros in decimal,
    // not in hexadecimal.
    options.vendor_id = 0x10005;
    options.device_id = 7;
    options.hdr = true;
    const std::vector<Definition> macros =
        PredefinedMacros({{"A", ""}, {"", "dropped"}, {"B", "2"}}, options);
    // The comparison covers order as well as content. A definition without a value becomes "1",
    // one without a name is dropped, and the reciprocals stay expressions that refer to the size
    // macros.
    const std::vector<Definition> expected = {
        {"__LUMIVANE__", "60800"},
        {"__LUMIVANE_PERMUTATION__", "0"},
        {"__LUMIVANE_PERFORMANCE_MODE__", "0"},
        {"__VENDOR__", "65541"},
        {"__DEVICE__", "7"},
        {"__RENDERER__", "131072"},
        {"__APPLICATION__", "0"},
        {"BUFFER_WIDTH", "1920"},
        {"BUFFER_HEIGHT", "1080"},
        {"BUFFER_RCP_WIDTH", "(1.0 / BUFFER_WIDTH)"},
        {"BUFFER_RCP_HEIGHT", "(1.0 / BUFFER_HEIGHT)"},
        {"BUFFER_COLOR_SPACE", "2"},
        {"BUFFER_COLOR_FORMAT", "10"},
        {"BUFFER_COLOR_BIT_DEPTH", "16"},
        {"A", "1"},
        {"B", "2"},
    };
    EXPECT_EQ(macros, expected);
}

TEST_F(CompileEffectTest, EarlierDefinitionsWinAndAdjustableOnesAreListed) {
    const auto path = Write("Probe.fx", MacroProbe);
    Effect effect;
    // The first MY_OPTION9 beats the later 5 and loses its surrounding blanks, giving 3. The given
    // BUFFER_WIDTH of 7 loses to the predefined 640, because the predefined macros come first.
    ASSERT_TRUE(Compile(effect, path,
                        {{"MY_OPTION9", " 3\t"}, {"BUFFER_WIDTH", "7"}, {"MY_OPTION9", "5"}}))
        << effect.messages;
    EXPECT_EQ(effect.file_name, "Probe.fx");
    EXPECT_EQ(Texture(effect, "WidthTex").width, 640u);
    EXPECT_EQ(Texture(effect, "OptionTex").width, 3u);
    EXPECT_EQ(Texture(effect, "SpaceTex").width, 1u);
    EXPECT_EQ(Texture(effect, "SpaceTex").height, 8u);
    EXPECT_EQ(Texture(effect, "FormatTex").width, 87u);
    // SHORT is too short and USE_INCLUDE_PATH names an include switch.
    EXPECT_EQ(effect.used_definitions, (std::vector<Definition>{{"MY_OPTION9", "3"}}));
    ASSERT_FALSE(effect.included_files.empty());
    // The effect's own file counts as the first included file.
    EXPECT_EQ(effect.included_files.front(), path);
}

TEST_F(CompileEffectTest, HdrCompileSeesTheHdrFormat) {
    Effect effect;
    ASSERT_TRUE(Compile(effect, Write("Probe.fx", MacroProbe), {}, true)) << effect.messages;
    EXPECT_EQ(Texture(effect, "SpaceTex").width, 2u);
    EXPECT_EQ(Texture(effect, "SpaceTex").height, 16u);
    EXPECT_EQ(Texture(effect, "FormatTex").width, 10u);
}

TEST_F(CompileEffectTest, GatherWithAComponentNumberGoesThroughThePrelude) {
    Effect effect;
    ASSERT_TRUE(Compile(effect, Write("Gather.fx", FullscreenVS + GatherEffect), {}))
        << effect.messages;
    EXPECT_TRUE(effect.compiled);
    EXPECT_FALSE(effect.from_cache);
    // One module for each entry point of the pass, the vertex and the pixel shader.
    EXPECT_EQ(effect.spirv.size(), 2u);
    for (const auto& [name, words] : effect.spirv) {
        ASSERT_FALSE(words.empty()) << name;
        // The magic number that opens a SPIR-V module, in the host's byte order.
        EXPECT_EQ(words[0], 0x07230203u) << name;
    }
}

TEST_F(CompileEffectTest, FailuresKeepTheCompilerMessages) {
    // The first source fails in the preprocessor, the second gets past it and fails on its syntax.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"#error stop here\n", "preprocessor error"},
        {"float4 Broken( : SV_Target {}\n", "error"},
    };
    for (const auto& c : cases) {
        Effect effect;
        EXPECT_FALSE(Compile(effect, Write("Broken.fx", c.source), {}));
        EXPECT_FALSE(effect.compiled);
        EXPECT_NE(effect.messages.find(c.message), std::string::npos) << effect.messages;
    }
    Effect missing;
    EXPECT_FALSE(Compile(missing, folder_.path() / "Missing.fx", {}));
    // The name is filled in even when there is no file to read.
    EXPECT_EQ(missing.file_name, "Missing.fx");
}

TEST_F(CompileEffectTest, CancelledCompileGivesNoEffect) {
    Effect effect;
    CompileOptions options;
    options.width = options.height = 16;
    // The same source compiles in the gather test, so the failure here comes from the callback
    // alone.
    EXPECT_FALSE(CompileEffect(effect, Write("Gather.fx", FullscreenVS + GatherEffect),
                               {}, options, [] { return true; }));
    EXPECT_FALSE(effect.compiled);
    EXPECT_TRUE(effect.spirv.empty());
}

}  // namespace
}  // namespace fx
