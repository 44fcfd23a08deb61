/*
 * Turns key and button events, which arrive at irregular moments, into states that hold still for
 * a whole frame. Events only mark an entry in a table as registered or unregistered; update() then
 * moves every entry on by one step and measures the cursor's movement. Queries read the result
 * without changing it.
 */
#include "viewport/Input.h"

#include <QCursor>

#include <algorithm>

Input::Table Input::s_keys;
Input::Table Input::s_buttons;
QPoint Input::s_cursor;
QPoint Input::s_previousCursor;
QPoint Input::s_delta;

void Input::registerKeyPress(int key) { registerPress(s_keys, key); }
void Input::registerKeyRelease(int key) { registerRelease(s_keys, key); }
void Input::registerMousePress(int button) { registerPress(s_buttons, button); }
void Input::registerMouseRelease(int button) { registerRelease(s_buttons, button); }

void Input::registerPress(Table &table, int code)
{
    // A press while the code still has an entry (even one being released) is dropped.
    const auto found = std::find_if(table.begin(), table.end(), [code](const auto &e) { return e.first == code; });
    if (found == table.end())
        table.emplace_back(code, InputRegistered);
}

void Input::registerRelease(Table &table, int code)
{
    const auto found = std::find_if(table.begin(), table.end(), [code](const auto &e) { return e.first == code; });
    // A release without an entry is ignored. One that comes before the next update overwrites
    // InputRegistered, so that short press goes straight to InputReleased.
    if (found != table.end())
        found->second = InputUnregistered;
}

void Input::advance(Table &table)
{
    // Erase before stepping: entries that become InputReleased in the loop below must stay
    // readable until the next update.
    table.erase(std::remove_if(table.begin(), table.end(), [](const auto &e) { return e.second == InputReleased; }),
                table.end());
    // A key held over several frames reads 1 on press, then 3, then 4 from update to update; its
    // release sets 2, the next update 5, and the one after removes it.
    for (auto &entry : table) {
        switch (entry.second) {
        case InputRegistered: entry.second = InputTriggered; break;
        case InputUnregistered: entry.second = InputReleased; break;
        case InputTriggered: entry.second = InputPressed; break;
        default: break;
        }
    }
}

void Input::update()
{
    s_previousCursor = s_cursor;
    s_cursor = QCursor::pos();
    s_delta = s_cursor - s_previousCursor;
    advance(s_buttons);
    advance(s_keys);
}

InputState Input::state(const Table &table, int code)
{
    const auto found = std::find_if(table.begin(), table.end(), [code](const auto &e) { return e.first == code; });
    return found == table.end() ? InputUntracked : InputState(found->second);
}

InputState Input::keyState(int key) { return state(s_keys, key); }
InputState Input::buttonState(int button) { return state(s_buttons, button); }
QPoint Input::mouseDelta() { return s_delta; }

void Input::reset()
{
    s_keys.clear();
    s_buttons.clear();
    s_cursor = s_previousCursor = s_delta = QPoint();
}
