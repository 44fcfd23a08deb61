#pragma once

#include <QPoint>

#include <cstdint>
#include <utility>
#include <vector>

// Per-frame keyboard and mouse-button state, fed by the viewport's event handlers and advanced
// once per frame. Process-wide and touched only by the GUI thread.
enum InputState : std::int32_t {
    InputUntracked = 0,    // no entry (queries only)
    InputRegistered = 1,   // pressed since the last update
    InputUnregistered = 2, // released since the last update
    InputTriggered = 3,    // first frame after the press
    InputPressed = 4,      // held
    InputReleased = 5,     // first frame after the release; removed at the next update
};

class Input {
public:
    Input() = delete;

    static void registerKeyPress(int key);
    static void registerKeyRelease(int key);
    static void registerMousePress(int button);
    static void registerMouseRelease(int button);

    // Call once at the start of every frame.
    static void update();

    static InputState keyState(int key);
    static InputState buttonState(int button);
    static QPoint mouseDelta();

    // Forgets every entry and the cursor history (tests start from a clean table).
    static void reset();

private:
    // (code, state) pairs in arrival order; at most one entry per code.
    using Table = std::vector<std::pair<std::int32_t, std::int32_t>>;

    static void registerPress(Table &table, int code);
    static void registerRelease(Table &table, int code);
    static void advance(Table &table);
    static InputState state(const Table &table, int code);

    static Table s_keys;
    static Table s_buttons;
    static QPoint s_cursor;
    static QPoint s_previousCursor;
    static QPoint s_delta;
};
