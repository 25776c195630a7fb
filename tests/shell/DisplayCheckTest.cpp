// Whether start-up has a display to open, decided before Qt would abort.
#include "shell/DisplayCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayCheckTest, OnlyAPlatformThatNeedsAMissingDisplayIsRefused)
{
    struct Case
    {
        const char* platform;
        const char* display;
        const char* wayland;
        bool open;
    };
    const Case cases[] = {
        {"", "", "", false},               // Qt's own choice, no display at all
        {"", ":0", "", true},              // X
        {"", "", "wayland-0", true},       // Wayland
        {"xcb", "", "wayland-0", false},   // X asked for, only Wayland there
        {"xcb", ":1", "", true},           //
        {"xcb:nograb", "", "", false},     // options after the plug-in's name
        {"offscreen", "", "", true},       // headless plug-ins open nothing
        {"minimal", "", "", true},         //
        {"xcb;offscreen", "", "", true},   // a fallback that can start
        {"xcb;xcb:nograb", "", "", false}, // none that can
        {"wayland", "", "", true},         // Wayland finds its socket itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.platform << "' DISPLAY='" << c.display << "' WAYLAND_DISPLAY='"
                                        << c.wayland << "'");
        EXPECT_EQ(DisplayToOpen(c.platform, c.display, c.wayland), c.open);
    }
}

TEST(DisplayCheckTest, QtsOwnOptionsOnTheCommandLineCount)
{
    const auto open = [](std::vector<const char*> args) {
        return DisplayToOpen(int(args.size()), const_cast<char**>(args.data()));
    };
    const char* saved[3];
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::string values[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(names[i]);
        values[i] = saved[i] ? saved[i] : "";
        unsetenv(names[i]);
    }
    EXPECT_FALSE(open({"tarvo"}));
    EXPECT_FALSE(open({"tarvo", "-Embedding"}));
    EXPECT_TRUE(open({"tarvo", "-platform", "offscreen"}));
    EXPECT_TRUE(open({"tarvo", "--platform", "offscreen"}));
    EXPECT_TRUE(open({"tarvo", "-display", ":3"}));
    EXPECT_FALSE(open({"tarvo", "-platform"})); // no value: Qt's own choice
    EXPECT_FALSE(open({"tarvo", "", "-SK", "a.qx"}));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_TRUE(open({"tarvo"}));
    EXPECT_FALSE(open({"tarvo", "-platform", "xcb"})); // the command line wins
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], values[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

} // namespace
