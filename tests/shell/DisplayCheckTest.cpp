// Whether start-up has a display that opens, decided before Qt would abort.
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "XvfbDisplay.h"

#include "shell/DisplayCheck.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(DisplayCheckTest, QtsPlatformsAreTriedInItsOrderUntilOneOpens)
{
    // Each empty string stands for an unset variable, and designated initialisers leave the other
    // fields at these defaults.
    struct Case
    {
        const char* platform = "";
        const char* display = "";
        const char* wayland = "";
        const char* session = "";
        bool waylandInstalled = true;
        const char* reason = ""; // "" when a display opens
    };
    // With only XDG_SESSION_TYPE=wayland set, WAYLAND_DISPLAY is empty, and the Wayland probe
    // below accepts an empty name, so a display opens and the reason is "".
    const Case cases[] = {
        {.reason = "DISPLAY and WAYLAND_DISPLAY are not set"},
        {.display = ":0"},
        {.display = ":987", .reason = "the X display \":987\" does not open"},
        {.display = "garbage", .reason = "the X display \"garbage\" does not open"},
        // Qt's own choice: Wayland first when the session has one, then X.
        {.wayland = "wayland-0"},
        {.display = ":0", .wayland = "nonexistent"},
        {.wayland = "nonexistent", .reason = "the Wayland display \"nonexistent\" does not open, DISPLAY is not set"},
        {.wayland = "wayland-0",
         .waylandInstalled = false,
         .reason = "Qt's \"wayland\" platform plug-in is not installed, DISPLAY is not set"},
        {.session = "wayland"}, // the compositor's usual socket
        {.display = ":987",
         .session = "wayland",
         .waylandInstalled = false,
         .reason = "Qt's \"wayland\" platform plug-in is not installed, the X display \":987\" does not open"},
        // A platform asked for is the only one tried.
        {.platform = "xcb", .wayland = "wayland-0", .reason = "DISPLAY is not set"},
        {.platform = "xcb:nograb", .display = ":0"},
        {.platform = "xcb", .display = ":987", .reason = "the X display \":987\" does not open"},
        {.platform = "wayland",
         .display = ":0",
         .wayland = "nonexistent",
         .reason = "the Wayland display \"nonexistent\" does not open"},
        {.platform = "wayland",
         .waylandInstalled = false,
         .reason = "Qt's \"wayland\" platform plug-in is not installed"},
        {.platform = "wayland-egl", .wayland = "wayland-0"},
        // Plug-ins that open no display are Qt's to judge.
        {.platform = "offscreen"},
        {.platform = "minimal"},
        // A list: one that opens is enough; a reason said once.
        {.platform = "xcb;offscreen"},
        {.platform = "xcb;xcb:nograb", .display = ":987", .reason = "the X display \":987\" does not open"},
        {.platform = "wayland;xcb", .display = ":0", .wayland = "nonexistent"},
    };
    // Fakes for the three checks: an X display opens only as ":0", a Wayland display only as "" or
    // "wayland-0", and the plug-in probe is set for each case below.
    const DisplayProbes probes{[](std::string_view display) { return display == ":0"; },
                               [](std::string_view wayland) { return wayland.empty() || wayland == "wayland-0"; },
                               nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "platform '" << c.platform << "' DISPLAY='" << c.display
                                        << "' WAYLAND_DISPLAY='" << c.wayland << "' XDG_SESSION_TYPE='" << c.session
                                        << "' plug-in " << c.waylandInstalled);
        // A copy for each case, so the plug-in probe can capture the current row.
        DisplayProbes withPlugin = probes;
        withPlugin.waylandPlugin = [&c](std::string_view plugin) {
            // Any plug-in name starting with "wayland" counts, so "wayland-egl" is found as well.
            return c.waylandInstalled && plugin.substr(0, 7) == "wayland";
        };
        // The platform, display, Wayland display and session type are passed in that order.
        EXPECT_EQ(NoDisplayReason({c.platform, c.display, c.wayland, c.session}, withPlugin), c.reason);
    }
}

// ReadDisplaySetting takes the four values from the environment, and Qt's own options in argv
// replace them.
TEST(DisplayCheckTest, QtsOwnOptionsOnTheCommandLineCount)
{
    const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv display("DISPLAY", ":5");
    const ScopedEnv wayland("WAYLAND_DISPLAY", "w-1");
    const ScopedEnv session("XDG_SESSION_TYPE", "x11");
    const auto read = [](std::vector<const char*> args) {
        // argv is char** while the literals are const, and the call only reads them.
        return ReadDisplaySetting(int(args.size()), const_cast<char**>(args.data()));
    };
    const DisplaySetting fromEnvironment = read({"tarvo", "-Embedding"});
    EXPECT_EQ(fromEnvironment.platform, "offscreen");
    EXPECT_EQ(fromEnvironment.display, ":5");
    EXPECT_EQ(fromEnvironment.waylandDisplay, "w-1");
    EXPECT_EQ(fromEnvironment.sessionType, "x11");
    EXPECT_EQ(read({"tarvo", "-platform", "xcb"}).platform, "xcb");
    // Both the single- and double-dash spellings are read.
    EXPECT_EQ(read({"tarvo", "--platform", "xcb"}).platform, "xcb");
    EXPECT_EQ(read({"tarvo", "-display", ":3"}).display, ":3");
    // An option as the last argument has no value, so the environment's platform stays.
    EXPECT_EQ(read({"tarvo", "-platform"}).platform, "offscreen"); // no value: not an option
    // An empty argument and the program's own options leave the setting alone.
    EXPECT_EQ(read({"tarvo", "", "-SK", "a.qx"}).platform, "offscreen");
}

// Runs a real X server, so this is the one case where XDisplayOpens talks to a server.
TEST(DisplayCheckTest, AnXDisplayOpensOnlyWhereAServerAnswers)
{
    const XvfbDisplay x;
    ASSERT_TRUE(x.Started()) << x.Error().toStdString();
    EXPECT_TRUE(XDisplayOpens(x.Display().toStdString()));
    // Screen 0 is the server's only screen, so naming it explicitly still opens.
    EXPECT_TRUE(XDisplayOpens((x.Display() + ".0").toStdString()));
    // The server has one screen: a display naming another does not open.
    for (const std::string& display : {std::string(":987"), std::string("garbage"), (x.Display() + ".1").toStdString(),
                                       (x.Display() + ".5").toStdString()}) {
        SCOPED_TRACE(display);
        EXPECT_FALSE(XDisplayOpens(display));
    }
}

class WaylandDisplayTest : public TarvoTest
{};

TEST_F(WaylandDisplayTest, AWaylandDisplayOpensOnlyWhereACompositorListens)
{
    // This temporary folder plays the part of the runtime folder where Wayland sockets live.
    const std::string runtime = tempPath().toStdString();
    // Makes a Unix stream socket bound at the path and listening, and returns its descriptor so
    // the caller decides when to close it.
    const auto listen = [](const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        return fd;
    };
    const int usual = listen(runtime + "/wayland-0");
    const int other = listen(runtime + "/w-1");
    // A socket nobody listens on any more, and a plain file.
    ::close(listen(runtime + "/gone"));
    QFile plain(tempPath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));

    // An empty name means the usual "wayland-0" in the runtime folder.
    EXPECT_TRUE(WaylandDisplayOpens(runtime, "")); // the usual name
    EXPECT_TRUE(WaylandDisplayOpens(runtime, "w-1"));
    // An absolute path is used as it stands, without a runtime folder.
    EXPECT_TRUE(WaylandDisplayOpens("", runtime + "/w-1")); // a path of its own
    // A plain name needs a runtime folder to resolve against.
    EXPECT_FALSE(WaylandDisplayOpens("", "w-1"));           // no runtime folder
    for (const char* name : {"nonexistent", "gone", "plain"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WaylandDisplayOpens(runtime, name));
    }
    // The runtime path plus 200 characters cannot fit in a socket address, and this must fail
    // rather than connect to a shortened path.
    EXPECT_FALSE(WaylandDisplayOpens(runtime, std::string(200, 'w'))); // longer than a socket's name
    ::close(usual);
    ::close(other);
}

} // namespace
