/*
 * Checks the states a key or mouse button passes through in the global Input tables. A press or
 * release only marks the entry; Input::update() then moves it on, from registered to triggered to
 * pressed, or from unregistered to released to untracked. Each case is a script that apply() plays
 * step by step while read() fetches the state to compare.
 */
#include "viewport/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One script step: 'p' press, 'r' release, 'u' update; the expected state is read after each step.
struct Step {
    char action;
    // Also selects the entry read back, so an update step needs a code although update() takes
    // none.
    int code;
    InputState expected;
};

struct InputCase {
    const char *name;
    // Picks the table for the whole script: buttons when true, keys when false.
    bool mouse;
    std::vector<Step> steps;
};

constexpr int kKey = Qt::Key_W;
constexpr int kButton = Qt::RightButton;

// A letter other than these three does nothing, yet the state is still compared after it.
void apply(bool mouse, const Step &s)
{
    switch (s.action) {
    case 'p': mouse ? Input::registerMousePress(s.code) : Input::registerKeyPress(s.code); break;
    case 'r': mouse ? Input::registerMouseRelease(s.code) : Input::registerKeyRelease(s.code); break;
    case 'u': Input::update(); break;
    }
}

InputState read(bool mouse, int code) { return mouse ? Input::buttonState(code) : Input::keyState(code); }

class InputSequence : public ::testing::TestWithParam<InputCase> {
protected:
    // The tables outlive a test. SecondPressWhileHeldIgnored ends with W still at InputPressed,
    // and without this reset the first press of the next case would be ignored.
    void SetUp() override { Input::reset(); }
};

TEST_P(InputSequence, StatesAfterEachStep)
{
    const InputCase &c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        apply(c.mouse, c.steps[i]);
        // A mismatch does not stop the script, so the later steps are reported too; i counts from
        // 0.
        EXPECT_EQ(read(c.mouse, c.steps[i].code), c.steps[i].expected) << "after step " << i;
    }
}

// A tap that begins and ends between two updates goes from registered to unregistered to released,
// so code that waits for InputTriggered or InputPressed misses it.
const InputCase kCases[] = {
    {"PressHoldRelease", false,
     {{'p', kKey, InputRegistered}, {'u', kKey, InputTriggered}, {'u', kKey, InputPressed},
      {'u', kKey, InputPressed}, {'r', kKey, InputUnregistered}, {'u', kKey, InputReleased},
      {'u', kKey, InputUntracked}}},
    {"PressAndReleaseBetweenUpdatesNeverHeld", false,
     {{'p', kKey, InputRegistered}, {'r', kKey, InputUnregistered}, {'u', kKey, InputReleased},
      {'u', kKey, InputUntracked}}},
    {"ReleaseWithoutPressIgnored", false, {{'r', kKey, InputUntracked}, {'u', kKey, InputUntracked}}},
    {"SecondPressWhileHeldIgnored", false,
     {{'p', kKey, InputRegistered}, {'u', kKey, InputTriggered}, {'p', kKey, InputTriggered},
      {'u', kKey, InputPressed}}},
    // A press that arrives while the entry is still 2 or 5 is dropped: the key stays up afterwards.
    {"PressWhileUnregisteredDropped", false,
     {{'p', kKey, InputRegistered}, {'u', kKey, InputTriggered}, {'r', kKey, InputUnregistered},
      {'p', kKey, InputUnregistered}, {'u', kKey, InputReleased}, {'u', kKey, InputUntracked},
      {'u', kKey, InputUntracked}}},
    {"PressWhileReleasedDropped", false,
     {{'p', kKey, InputRegistered}, {'u', kKey, InputTriggered}, {'r', kKey, InputUnregistered},
      {'u', kKey, InputReleased}, {'p', kKey, InputReleased}, {'u', kKey, InputUntracked}}},
    {"MouseButtonFollowsTheSameRules", true,
     {{'p', kButton, InputRegistered}, {'u', kButton, InputTriggered}, {'u', kButton, InputPressed},
      {'r', kButton, InputUnregistered}, {'u', kButton, InputReleased}, {'u', kButton, InputUntracked}}},
};

INSTANTIATE_TEST_SUITE_P(Input, InputSequence, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Input, TwoButtonsAreTrackedIndependently)
{
    // A plain TEST has no fixture to empty the tables, so it does that itself.
    Input::reset();
    Input::registerMousePress(Qt::RightButton);
    Input::update();
    // Pressed one update after the right button, the left stays one state behind it: registered
    // against triggered, then triggered against pressed.
    Input::registerMousePress(Qt::LeftButton);
    EXPECT_EQ(Input::buttonState(Qt::RightButton), InputTriggered);
    EXPECT_EQ(Input::buttonState(Qt::LeftButton), InputRegistered);
    Input::update();
    EXPECT_EQ(Input::buttonState(Qt::RightButton), InputPressed);
    EXPECT_EQ(Input::buttonState(Qt::LeftButton), InputTriggered);
    // Keys and buttons live in separate tables even when their codes coincide.
    EXPECT_EQ(Input::keyState(Qt::RightButton), InputUntracked);
}

} // namespace
