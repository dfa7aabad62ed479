#pragma once

// Files and effect sources that several tests lay out in folders of their own.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The text's lines without their line ends.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole file, or an empty text when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the text, making the parent folders first.
inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One triangle over the whole picture; uv runs from 0 to 1 across it.
inline const std::string FullscreenVS = R"(
void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
)";

// A technique "Fill" that paints every pixel 0.5.
inline const std::string FillEffect = FullscreenVS + R"(
float4 FillPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target { return 0.5; }
technique Fill { pass { VertexShader = FullscreenVS; PixelShader = FillPS; } }
)";

// A technique "Invert" that turns every pixel into its inverse; FullscreenVS goes before it.
inline const std::string InvertEffect = R"(
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; MinFilter = POINT; MagFilter = POINT; };
float4 InvertPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return float4(1.0 - tex2Dfetch(BackBuffer, int2(position.xy)).rgb, 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)";

}  // namespace testing_support
