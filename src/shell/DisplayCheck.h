#pragma once

// Whether the windowing system Qt is to use has a display that opens. Qt
// finds out only inside QApplication's constructor, and then aborts (a core,
// and a client whose bus start crashed): the station tries the display first,
// as Qt would, and ends with one line instead.

#include <functional>
#include <string>
#include <string_view>

// What Qt goes by when it picks its platform plug-in and the display.
struct DisplaySetting
{
    // "-platform <name>" on the command line, else QT_QPA_PLATFORM; "" for
    // Qt's own choice. Possibly a ';'-separated list tried in order, each
    // "<plug-in>[:<options>]".
    std::string platform;
    std::string display;        // "-display <name>", else DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType;    // XDG_SESSION_TYPE
};

// How a display is tried. Each answers whether it opens.
struct DisplayProbes
{
    std::function<bool(std::string_view display)> x;
    std::function<bool(std::string_view waylandDisplay)> wayland;
    // A Wayland plug-in ("wayland", "wayland-egl", ...) is installed.
    std::function<bool(std::string_view plugin)> waylandPlugin;
};

// Empty when one of the plug-ins Qt would try opens its display; otherwise
// why none does, for the line said on stderr. Qt's own choice tries Wayland
// first when WAYLAND_DISPLAY is set or the session is a Wayland one, then
// X. xcb and Wayland plug-ins are judged; any other one is left to Qt
// (offscreen, minimal, vnc, ... open no display).
std::string NoDisplayReason(const DisplaySetting& setting, const DisplayProbes& probes);

// The setting of this process: its arguments and environment.
DisplaySetting ReadDisplaySetting(int argc, char** argv);

// The probes Qt's own plug-ins amount to: an X connection (libxcb, as the xcb
// plug-in makes it), a connection to the Wayland socket in runtimeDir (an
// absolute name is the socket itself; "" is "wayland-0"), and the Wayland
// plug-in's file in Qt's plug-in folders.
bool XDisplayOpens(std::string_view display);
bool WaylandDisplayOpens(std::string_view runtimeDir, std::string_view waylandDisplay);
DisplayProbes SystemDisplayProbes();

// The line for stderr when there is no display to open, "" when there is.
// An X display that opened stays connected until ReleaseProbedDisplay, to be
// called once QApplication has connected: an X server whose last client
// leaves resets itself (Xvfb, xvfb-run), and Qt's connection would wait for
// the reset.
std::string NoDisplayLine(int argc, char** argv);
void ReleaseProbedDisplay();
std::string NoDisplayLineFor(const std::string& reason);
