#version 450
// A captured picture's rows, read where the capture left them: 8-bit BGRA bytes seen as RGBA
// texels. Drawn opaque, as such rows carry no usable alpha.
layout(set = 0, binding = 0) uniform samplerBuffer picture;
layout(push_constant) uniform Rows
{
    int texelsPerRow;
} rows;

layout(location = 0) out vec4 result;

void main()
{
    const ivec2 pixel = ivec2(gl_FragCoord.xy);
    result = vec4(texelFetch(picture, pixel.y * rows.texelsPerRow + pixel.x).bgr, 1.0);
}
