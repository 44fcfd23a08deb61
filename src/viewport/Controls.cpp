/*
 * Holds the help text for the viewport's controls as one fixed string, which GLWidget prints when
 * F1 is pressed.
 */
#include "viewport/Controls.h"

QString Controls::text()
{
    // The adjacent literals join into one string, so each row needs its own \n. The suffixes
    // listed for dropped files repeat GLWidget::kEnvironmentSuffixes by hand; a change to one
    // needs the same change here.
    return "Controls (the 3D view has the keyboard; a click in it gives it back):\n"
           "  right mouse button + mouse  turn the camera (only while the button is held)\n"
           "  W / S                       forward / backward (with the right button held)\n"
           "  A / D                       left / right (with the right button held)\n"
           "  Q / E                       down / up along the camera's up vector (with the right button held)\n"
           "  1 / 2 (held)                day / night environment; re-runs the lighting precompute\n"
           "  F12                         save the frame as a PNG in the folder vantorel was started from\n"
           "  C                           print the view as vantorel-render options (--camera, --size, ...)\n"
           "  F1                          print these controls\n"
           "  Ctrl+Q, File > Exit         quit\n"
           "  a file dropped on the view  .ktx .dds .kmg .hdr .exr: replaces the environment shown;\n"
           "                              any other: a model in the ray pistol's place, as --model\n";
}
