#include "DisplayCheck.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The value of a Qt option ("-name value", also written "--name value"), or
// nullptr when it is not given.
const char* QtOption(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.substr(0, 2) == "--")
            arg.remove_prefix(1);
        if (!arg.empty() && arg.front() == '-' && arg.substr(1) == name)
            return argv[i + 1];
    }
    return nullptr;
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Why one plug-in of the list does not open its display; "" when it does or
// when it is left to Qt.
std::string PluginFails(std::string_view plugin, const DisplaySetting& setting, const DisplayProbes& probes)
{
    if (plugin == "xcb") {
        if (setting.display.empty())
            return "DISPLAY is not set";
        return probes.x(setting.display) ? std::string()
                                         : "the X display " + Quoted(setting.display) + " does not open";
    }
    if (plugin.substr(0, 7) == "wayland") {
        const std::string name = setting.waylandDisplay.empty() ? "wayland-0" : setting.waylandDisplay;
        if (!probes.wayland(setting.waylandDisplay))
            return "the Wayland display " + Quoted(name) + " does not open";
        return probes.waylandPlugin(plugin) ? std::string()
                                            : "Qt's " + Quoted(plugin) + " platform plug-in is not installed";
    }
    return {};
}

// Qt's own choice on this system: Wayland first when the session names one,
// then X, the default.
std::string QtsOwnChoice(const DisplaySetting& setting)
{
    if (!setting.waylandDisplay.empty() || setting.sessionType == "wayland")
        return "wayland;xcb";
    return "xcb";
}

} // namespace

std::string NoDisplayReason(const DisplaySetting& setting, const DisplayProbes& probes)
{
    if (setting.platform.empty() && setting.display.empty() && setting.waylandDisplay.empty()
        && setting.sessionType != "wayland")
        return "DISPLAY and WAYLAND_DISPLAY are not set";
    const std::string list = setting.platform.empty() ? QtsOwnChoice(setting) : setting.platform;
    std::string_view platform = list;
    std::vector<std::string> reasons;
    // A list is tried in order: one plug-in that opens is enough.
    while (true) {
        const std::size_t end = platform.find(';');
        const std::string_view entry = platform.substr(0, end);
        const std::string reason = PluginFails(entry.substr(0, entry.find(':')), setting, probes);
        if (reason.empty())
            return {};
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(reason);
        if (end == std::string_view::npos)
            break;
        platform.remove_prefix(end + 1);
    }
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : ", ") + reason;
    return joined;
}

DisplaySetting ReadDisplaySetting(int argc, char** argv)
{
    const char* platformOption = QtOption(argc, argv, "platform");
    const char* displayOption = QtOption(argc, argv, "display");
    return {platformOption ? std::string(platformOption) : Environment("QT_QPA_PLATFORM"),
            displayOption ? std::string(displayOption) : Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"),
            Environment("XDG_SESSION_TYPE")};
}

namespace {

// The connection the xcb plug-in makes, authorisation included; nullptr when
// it fails or when the display names a screen the server does not have (Qt
// would abort on it).
xcb_connection_t* ConnectX(std::string_view display)
{
    const std::string name(display);
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(name.c_str(), &screen);
    if (xcb_connection_has_error(connection) == 0 && screen >= 0
        && screen < xcb_setup_roots_length(xcb_get_setup(connection)))
        return connection;
    xcb_disconnect(connection);
    return nullptr;
}

// The display that opened for this process, held until Qt has its own
// connection.
xcb_connection_t* g_probedX = nullptr;

} // namespace

bool XDisplayOpens(std::string_view display)
{
    xcb_connection_t* connection = ConnectX(display);
    if (connection)
        xcb_disconnect(connection);
    return connection != nullptr;
}

void ReleaseProbedDisplay()
{
    if (g_probedX)
        xcb_disconnect(g_probedX);
    g_probedX = nullptr;
}

bool WaylandDisplayOpens(std::string_view runtimeDir, std::string_view waylandDisplay)
{
    const std::string_view name = waylandDisplay.empty() ? "wayland-0" : waylandDisplay;
    if (name.front() != '/' && runtimeDir.empty())
        return false;
    const std::string path =
        name.front() == '/' ? std::string(name) : std::string(runtimeDir) + "/" + std::string(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool opens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return opens;
}

namespace {

// Qt looks for its platform plug-ins in these folders.
bool WaylandPluginInstalled()
{
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

} // namespace

DisplayProbes SystemDisplayProbes()
{
    return {[](std::string_view display) {
                ReleaseProbedDisplay();
                g_probedX = ConnectX(display);
                return g_probedX != nullptr;
            },
            [](std::string_view waylandDisplay) {
                // A socket handed over by the compositor is Qt's to use.
                return !Environment("WAYLAND_SOCKET").empty()
                    || WaylandDisplayOpens(Environment("XDG_RUNTIME_DIR"), waylandDisplay);
            },
            [](std::string_view) { return WaylandPluginInstalled(); }};
}

std::string NoDisplayLineFor(const std::string& reason)
{
    return "tarvo: no display to open (" + reason
        + "); to run without one, set QT_QPA_PLATFORM=offscreen or start it under xvfb-run.\n";
}

std::string NoDisplayLine(int argc, char** argv)
{
    const std::string reason = NoDisplayReason(ReadDisplaySetting(argc, argv), SystemDisplayProbes());
    return reason.empty() ? std::string() : NoDisplayLineFor(reason);
}
