#version 410 core
// Sky box: the unit cube around the camera, drawn at the far plane behind all geometry.

layout(location = 0) in vec3 position;

uniform mat4 proj;
uniform mat4 view;  // the camera's view without its translation
uniform mat4 model; // the full view matrix; unused, the sky is infinitely far away

out vec3 direction;

void main()
{
    direction = position;
    vec4 clip = proj * view * vec4(position, 1.0);
    // z = w puts every fragment at depth 1.0, so GL_LEQUAL lets it through only where no geometry is.
    gl_Position = clip.xyww;
}
