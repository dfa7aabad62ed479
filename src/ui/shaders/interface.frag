#version 450
// Vertex colour times the bound picture: the font atlas (white with coverage in alpha) or a
// picture of the program's own.
layout(set = 0, binding = 0) uniform sampler2D picture;

layout(location = 0) in vec4 colour;
layout(location = 1) in vec2 uv;

layout(location = 0) out vec4 result;

void main()
{
    result = colour * texture(picture, uv);
}
