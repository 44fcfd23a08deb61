#pragma once

// A float RGBA image, rows top to bottom (row 0 is the first row written to a file).

#include <glm/vec4.hpp>

#include <vector>

namespace scenegen {

class Image {
public:
    Image(int width, int height) : w(width), h(height), texels(size_t(width) * size_t(height), glm::vec4(0.0f)) {}

    int width() const { return w; }
    int height() const { return h; }
    glm::vec4 &at(int x, int y) { return texels[size_t(y) * size_t(w) + size_t(x)]; }
    const glm::vec4 &at(int x, int y) const { return texels[size_t(y) * size_t(w) + size_t(x)]; }

private:
    int w, h;
    std::vector<glm::vec4> texels;
};

} // namespace scenegen
