#pragma once

// Whether the windowing system Qt is to use has a display to open. Qt finds
// out only inside QApplication's constructor, and then aborts (a core, and a
// client whose bus start crashed): the station asks first and ends with one
// line instead.

#include <string_view>

// platform: what Qt is told to use ("-platform <name>" on the command line,
// else QT_QPA_PLATFORM; "" for Qt's own choice), possibly a ';'-separated
// list of fallbacks, each "<plug-in>[:<options>]". display and
// waylandDisplay: the X display (DISPLAY, or "-display <name>") and the
// Wayland one (WAYLAND_DISPLAY). Qt's own choice and xcb are judged; any
// other plug-in is left to Qt (offscreen, minimal, vnc, ... open no display,
// and Wayland looks for its usual socket by itself).
bool DisplayToOpen(std::string_view platform, std::string_view display, std::string_view waylandDisplay);

// The same for this process: its arguments and environment.
bool DisplayToOpen(int argc, char** argv);

// The line said on stderr when there is none.
inline constexpr char kNoDisplayLine[] =
    "tarvo: no display to open (DISPLAY and WAYLAND_DISPLAY are not set); to run without one, set "
    "QT_QPA_PLATFORM=offscreen or start it under xvfb-run.\n";
