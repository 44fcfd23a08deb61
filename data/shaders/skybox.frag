#version 410 core

in vec3 direction;

uniform samplerCube colorTex;

out vec4 fragColor;

void main()
{
    fragColor = vec4(textureLod(colorTex, direction, 0.0).rgb, 1.0);
}
