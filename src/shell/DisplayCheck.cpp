#include "DisplayCheck.h"

#include <cstdlib>
#include <string>

namespace {

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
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

} // namespace

bool DisplayToOpen(std::string_view platform, std::string_view display, std::string_view waylandDisplay)
{
    // Qt's own choice takes whichever of the two displays there is.
    if (platform.empty())
        return !display.empty() || !waylandDisplay.empty();
    // A list is tried in order: one plug-in that can start is enough.
    while (true) {
        const std::size_t end = platform.find(';');
        const std::string_view entry = platform.substr(0, end);
        const std::string_view plugin = entry.substr(0, entry.find(':'));
        if (plugin != "xcb" || !display.empty())
            return true;
        if (end == std::string_view::npos)
            return false;
        platform.remove_prefix(end + 1);
    }
}

bool DisplayToOpen(int argc, char** argv)
{
    const char* platformOption = QtOption(argc, argv, "platform");
    const char* displayOption = QtOption(argc, argv, "display");
    return DisplayToOpen(platformOption ? std::string_view(platformOption) : Environment("QT_QPA_PLATFORM"),
                         displayOption ? std::string_view(displayOption) : Environment("DISPLAY"),
                         Environment("WAYLAND_DISPLAY"));
}
