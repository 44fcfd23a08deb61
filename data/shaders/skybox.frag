#version 410 core

in vec3 direction;

uniform samplerCube colorTex;

out vec4 fragColor;

// Filtered as the sampler says: level 0 alone where the view magnifies the environment, its
// mipmaps where a pixel covers several texels (Renderer::skyboxMinFilter).
void main()
{
    fragColor = vec4(texture(colorTex, direction).rgb, 1.0);
}
