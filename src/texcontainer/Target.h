#pragma once

#include <cstdint>

namespace texcontainer {

// Kinds of texture, numbered as KMG files store them.
enum Target : std::int32_t {
    TARGET_INVALID = -1, // the target of an empty texture
    TARGET_1D = 0,
    TARGET_1D_ARRAY,
    TARGET_2D,
    TARGET_2D_ARRAY,
    TARGET_3D,
    TARGET_RECT,
    TARGET_RECT_ARRAY,
    TARGET_CUBE,
    TARGET_CUBE_ARRAY,
    TARGET_FIRST = TARGET_1D,
    TARGET_LAST = TARGET_CUBE_ARRAY
};

constexpr std::int32_t TARGET_COUNT = 9;

bool isValid(Target target);
// "TARGET_2D" etc.; "TARGET_INVALID" for -1 and for any value outside the enumeration.
const char *targetName(Target target);

bool isTarget1d(Target target);    // 1D, 1D_ARRAY
bool isTargetArray(Target target); // 1D_ARRAY, 2D_ARRAY, CUBE_ARRAY (a rectangle array is not one)
bool isTargetCube(Target target);  // CUBE, CUBE_ARRAY
bool isTargetRect(Target target);  // RECT, RECT_ARRAY

} // namespace texcontainer
