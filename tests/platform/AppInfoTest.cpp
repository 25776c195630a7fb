/*
 * Tests the application-info helpers: quoting of a raw command line that the shell's parser splits
 * back into the same arguments, start-mode detection, account and program names, and the
 * single-instance lock. Some tests run this same binary again as a child in a named role; the
 * child prints KEY=value lines that waitForValue collects from its standard output. The lock tests
 * cover holders in one process and in other processes, a holder killed without clean-up, and the
 * fallback to the temp folder when XDG_RUNTIME_DIR is unset.
 */
#include "ChildRole.h"
#include "ScopedEnv.h"

#include "platform/AppInfo.h"
#include "shell/StartUp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using appinfo::StartMode;

namespace {

// Child roles of the tests below. "appinfo-names" prints what the process
// learns of its own name; "appinfo-hold" takes the single-instance lock of
// the given name and keeps it until killed.
const ChildRole kNamesRole("appinfo-names", [](const QStringList&) {
    // The three lines are read in order by separate waitForValue calls on one shared output
    // buffer, so a line read early is still found by the later calls.
    std::printf("EXE=%s\nTITLE=%s\nFOLDER=%s\n", qPrintable(appinfo::ExeName()),
                qPrintable(appinfo::ApplicationTitle()), qPrintable(appinfo::ProgramFolder()));
    return 0;
});
const ChildRole kHoldRole("appinfo-hold", [](const QStringList& args) {
    appinfo::SingleInstance instance(args.value(0));
    const bool locked = instance.TryAcquire();
    std::printf("LOCK=%s\n", locked ? "locked" : "refused");
    // Standard output to a pipe is buffered and this child then blocks for good, so without the
    // flush the parent would never see the LOCK line.
    std::fflush(stdout);
    if (!locked)
        return 1;
    // Keeps the lock held until the parent kills the process; pause returns after any handled
    // signal, so it is looped.
    for (;;)
        pause();
});

class AppInfoTest : public TarvoTest
{
protected:
    QString selfPath() const { return QCoreApplication::applicationFilePath(); }

    // Starts this program as a child in the given role.
    void startChild(QProcess& child, const QString& role, const QStringList& args = {}, const QString& program = {})
    {
        // A fatal assertion in a helper returns only from the helper, so callers go on after a
        // failed start.
        ASSERT_TRUE(StartChildRole(child, childEnvironment(), role, args, program));
    }

    // Waits for "KEY=" in the child's output and returns its value.
    static QString waitForValue(QProcess& child, const QString& key, QString* output)
    {
        // One 30-second bound covers every pass of the loop below.
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            *output += QString::fromUtf8(child.readAllStandardOutput());
            // The whole accumulated output is scanned each pass. A match counts only when the
            // output ends in a newline, so a line read in part, such as "EXE=chi", is never
            // returned cut short.
            for (const QString& line : output->split('\n'))
                if (line.startsWith(key + "=") && output->endsWith('\n'))
                    return line.mid(key.size() + 1);
            // An exited child with no unread bytes can print nothing more, so waiting longer is
            // pointless.
            if (child.state() == QProcess::NotRunning && !child.bytesAvailable())
                break;
            child.waitForReadyRead(200);
        }
        // A value no test expects, so the caller's check fails and shows the collected output.
        return QStringLiteral("<none>");
    }
};

struct RawCase
{
    // Element 0 is the program's name and is never written into raw.
    QStringList arguments;
    QString raw;
    QStringList tokens; // what the command-line parser gives back
};

} // namespace

TEST_F(AppInfoTest, RawCommandLineSurvivesTheParser)
{
    const RawCase cases[] = {
        {{"tarvo"}, "", {}},
        {{"tarvo", "-SK", "/home/op/My Jobs/a.qx", "-device", "AT29C256"},
         "-SK \"/home/op/My Jobs/a.qx\" -device AT29C256",
         {"-SK", "/home/op/My Jobs/a.qx", "-device", "AT29C256"}},
        {{"tarvo", "-device", "", "-log", "x.log"}, "-device \"\" -log x.log", {"-device", "", "-log", "x.log"}},
        // A quote inside is written twice, so that quoting closes again; the
        // parser drops every quote. The options after it stay options.
        {{"tarvo", "say\"hi"}, "\"say\"\"hi\"", {"sayhi"}},
        {{"tarvo", "-log", "12\" reel.log", "-device", "KS24C256"},
         "-log \"12\"\" reel.log\" -device KS24C256",
         {"-log", "12 reel.log", "-device", "KS24C256"}},
        {{"tarvo", "\"", "-device", "A B"}, "\"\"\"\" -device \"A B\"", {"", "-device", "A B"}},
        {{"tarvo", "-Vexal", "-GenerateDeviceList"}, "-Vexal -GenerateDeviceList", {"-Vexal", "-GenerateDeviceList"}},
    };
    for (const RawCase& c : cases) {
        const QString raw = appinfo::RawCommandLine(c.arguments);
        EXPECT_EQ(raw, c.raw);
        // The parser returns the token count and leaves the tokens in gCmdLineTokens; only that
        // many are compared.
        const int count = ParseCommandLine(raw);
        QStringList tokens;
        for (int i = 0; i < count; ++i)
            tokens.append(gCmdLineTokens.at(i));
        EXPECT_EQ(tokens, c.tokens) << c.raw.toStdString();
    }
}

TEST_F(AppInfoTest, StartModeFollowsEmbedding)
{
    // -Embedding counts in any letter case but only as a whole argument, and never at index 0.
    const std::pair<QStringList, StartMode> cases[] = {
        {{"tarvo"}, StartMode::Standalone},
        {{"tarvo", "-Embedding"}, StartMode::Automation},
        {{"tarvo", "-embedding"}, StartMode::Automation},
        {{"tarvo", "-SK", "job.qx", "-EMBEDDING"}, StartMode::Automation},
        {{"tarvo", "-SK", "/tmp/-Embedding.qx"}, StartMode::Standalone},
        {{"-Embedding"}, StartMode::Standalone}, // the program's own name is no argument
    };
    for (const auto& [arguments, mode] : cases)
        EXPECT_EQ(appinfo::GetStartMode(arguments), mode) << arguments.join(' ').toStdString();
}

TEST_F(AppInfoTest, UserNameIsTheAccountName)
{
    QProcess id;
    id.start("id", {"-un"});
    // Skips rather than fails where the id command is missing or fails.
    if (!id.waitForFinished(10000) || id.exitCode() != 0)
        GTEST_SKIP() << "no id command";
    EXPECT_EQ(appinfo::UserName(), QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());
}

TEST_F(AppInfoTest, TitleComesFromTheInvokedNameAndCanBeOverridden)
{
    EXPECT_EQ(appinfo::ExeName(), QFileInfo(selfPath()).fileName());
    EXPECT_EQ(appinfo::ApplicationTitle(), "Test_platform");
    appinfo::SetApplicationTitleForTests("Chiselo");
    EXPECT_EQ(appinfo::ApplicationTitle(), "Chiselo");
    // An empty title removes the override.
    appinfo::SetApplicationTitleForTests({});
    EXPECT_EQ(appinfo::ApplicationTitle(), "Test_platform");

    // A link named chiselo runs as Chiselo, with the real program's folder.
    const QString link = tempPath("links/chiselo");
    // The child is started through the link, so it sees the link's name, while its folder must
    // still be that of the real binary.
    ASSERT_TRUE(QFile::link(selfPath(), link));
    QProcess child;
    startChild(child, "appinfo-names", {}, link);
    QString output;
    EXPECT_EQ(waitForValue(child, "EXE", &output), "chiselo") << output.toStdString();
    EXPECT_EQ(waitForValue(child, "TITLE", &output), "Chiselo");
    EXPECT_EQ(waitForValue(child, "FOLDER", &output), QCoreApplication::applicationDirPath());
    // Lets the child end before the QProcess is destroyed.
    child.waitForFinished(10000);
}

TEST_F(AppInfoTest, SingleInstanceRefusesASecondHolderInThisProcess)
{
    auto first = std::make_unique<appinfo::SingleInstance>("Tarvo");
    EXPECT_TRUE(first->LockFilePath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/"));
    ASSERT_TRUE(first->TryAcquire());
    // The holder asking again gets true; only a different object with the same name is refused.
    EXPECT_TRUE(first->TryAcquire()); // asking again keeps it

    appinfo::SingleInstance second("Tarvo");
    EXPECT_FALSE(second.TryAcquire());
    appinfo::SingleInstance otherName("Chiselo");
    EXPECT_TRUE(otherName.TryAcquire());

    // Destroying the holder releases the lock for the object that was refused.
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

TEST_F(AppInfoTest, SingleInstanceWithoutRuntimeFolderUsesTheTempFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    appinfo::SingleInstance instance("TarvoNoRuntimeDir");
    // The variable is restored right after construction, so the check below passes only if the
    // lock path is fixed when the object is made.
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_EQ(QFileInfo(instance.LockFilePath()).path(), QDir::tempPath());
}

TEST_F(AppInfoTest, WithoutARuntimeFolderAnotherUsersLockInTheSharedTempFolderStopsNothing)
{
    const QString shared = tempPath("shared-tmp");
    QDir().mkpath(shared);
    const ScopedEnv noRuntime("XDG_RUNTIME_DIR", QString());
    const ScopedEnv tmp("TMPDIR", shared);
    // Another user's station holds "Tarvo.lock" there.
    const int other = ::open(QFile::encodeName(shared + "/Tarvo.lock").constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    // Another holder of the plain "Tarvo.lock" in the shared folder, held through a separate open
    // file.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    appinfo::SingleInstance mine("Tarvo");
    EXPECT_TRUE(mine.TryAcquire());
    // With the user id in the name, 4242-style ids give "Tarvo-4242.lock", so one user's lock
    // never meets another's.
    EXPECT_EQ(mine.LockFilePath(), QStringLiteral("%1/Tarvo-%2.lock").arg(shared).arg(::getuid()));
    ::close(other);
}

TEST_F(AppInfoTest, SingleInstanceAcrossProcessesAndAfterAKill)
{
    // This process holds the lock: a second process is refused.
    {
        appinfo::SingleInstance mine("Tarvo");
        ASSERT_TRUE(mine.TryAcquire());
        QProcess child;
        startChild(child, "appinfo-hold", {"Tarvo"});
        QString output;
        EXPECT_EQ(waitForValue(child, "LOCK", &output), "refused") << output.toStdString();
        // A refused child returns 1 at once, so it must end on its own.
        EXPECT_TRUE(child.waitForFinished(10000));
    }

    // Another process holds it: this one is refused until that process is
    // killed, leaving its lock file behind.
    QProcess child;
    startChild(child, "appinfo-hold", {"Tarvo"});
    QString output;
    ASSERT_EQ(waitForValue(child, "LOCK", &output), "locked") << output.toStdString();
    appinfo::SingleInstance mine("Tarvo");
    EXPECT_FALSE(mine.TryAcquire());

    // The lock file stays, but the child's lock goes with the process.
    child.kill(); // SIGKILL: no clean-up in the child
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(mine.LockFilePath()));
    // A lock file left on disk does not block a new holder once no process holds its lock.
    EXPECT_TRUE(mine.TryAcquire());
}
