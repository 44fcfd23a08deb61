#version 410 core
// Benchmark floor for full-screen passes: one texel read, written to every output. Unit 0 holds a
// 2D texture in every full-screen pass of the frame.

uniform sampler2D source;

layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

void main()
{
    vec4 texel = texelFetch(source, ivec2(gl_FragCoord.xy), 0);
    out0 = texel;
    out1 = texel;
}
