/*
 * Answers questions about texture targets by comparing enumerators; only targetName depends on
 * their numbering.
 */
#include "texcontainer/Target.h"

namespace texcontainer {

bool isValid(Target target) { return target >= TARGET_FIRST && target <= TARGET_LAST; }

const char *targetName(Target target)
{
    // Indexed by the enumerator's value, so the strings must keep the enum's order.
    static const char *const names[TARGET_COUNT] = {
        "TARGET_1D", "TARGET_1D_ARRAY", "TARGET_2D", "TARGET_2D_ARRAY", "TARGET_3D",
        "TARGET_RECT", "TARGET_RECT_ARRAY", "TARGET_CUBE", "TARGET_CUBE_ARRAY"};
    return isValid(target) ? names[target] : "TARGET_INVALID";
}

bool isTarget1d(Target target) { return target == TARGET_1D || target == TARGET_1D_ARRAY; }

bool isTargetArray(Target target)
{
    // TARGET_RECT_ARRAY also has layers, so shapeProblem tests for it separately when it checks
    // the layer count.
    return target == TARGET_1D_ARRAY || target == TARGET_2D_ARRAY || target == TARGET_CUBE_ARRAY;
}

bool isTargetCube(Target target) { return target == TARGET_CUBE || target == TARGET_CUBE_ARRAY; }
bool isTargetRect(Target target) { return target == TARGET_RECT || target == TARGET_RECT_ARRAY; }

} // namespace texcontainer
