// The station started as a user starts it, with one of its files replaced by
// something that is no regular file: the engine's settings files as a FIFO
// (whose writer never comes) or a link to /dev/zero (endless bytes), and the
// lock files as links to a user's file. The station comes up and ends as
// usual, and what stood in a file's place is left as it was.
#include "OddFiles.h"
#include "TestEnv.h"

#include <QStandardPaths>
#include <functional>

namespace {

QString EngineFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Corvane/QXEngine"));
}

class OddSettingsFilesProcessTest : public TarvoTest
{
protected:
    // The station from start to its window shown and closed again; the
    // boxes it showed are in uiLog().
    ProcessResult runStation()
    {
        QProcessEnvironment env = childEnvironment();
        QFile::remove(uiLog());
        env.insert("TARVO_UI_LOG", uiLog());
        env.insert("TARVO_UI_SCRIPT", "/dev/null");
        env.insert("TARVO_TEST_CLOSE_AFTER_MS", "0");
        env.insert("TARVO_REPORT_SHOWN", "1");
        return RunProgram(BinDir() + "/tarvo", {}, env, 20000);
    }
    QString uiLog() const { return tempPath("ui.log"); }
};

TEST_F(OddSettingsFilesProcessTest, AnEngineSettingsFileThatIsNoRegularFileIsPassedOverAndLeftAsItWas)
{
    const struct
    {
        const char* name;
        const char* file;
        std::function<void(const QString&)> make;
        const char* told; // on stderr or in a box
    } cases[] = {
        {.name = "faultplan.ini as a FIFO",
         .file = "faultplan.ini",
         .make = MakeFifo,
         .told = "faultplan.ini\" is not read: it is not a regular file (it is a FIFO)."},
        {.name = "engine.ini as a FIFO",
         .file = "engine.ini",
         .make = MakeFifo,
         .told = "engine.ini\" is not read: it is not a regular file (it is a FIFO)."},
        {.name = "engine.ini as a link to /dev/zero",
         .file = "engine.ini",
         .make = MakeDevZeroLink,
         .told = "engine.ini\" is not read: it is not a regular file (it is a character device)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(EngineFolder()).filePath(QString::fromLatin1(c.file));
        QFile::remove(path);
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const QString before = KindOf(path);

        const ProcessResult r = runStation();
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("shown")) << r.out.toStdString();
        QFile boxes(uiLog());
        const QString shown = boxes.open(QIODevice::ReadOnly) ? QString::fromUtf8(boxes.readAll()) : QString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.told)) || shown.contains(QLatin1String(c.told)))
            << r.err.toStdString() << shown.toStdString();
        EXPECT_EQ(KindOf(path), before);
        QFile::remove(path);
    }
}

TEST_F(OddSettingsFilesProcessTest, ALockFileThatIsALinkIsNeverWrittenThrough)
{
    const QString runtime = childEnvironment().value("XDG_RUNTIME_DIR");
    const struct
    {
        const char* name;
        QString lock;
        bool stationRuns;
    } cases[] = {
        // The session's single-instance lock: the station does not start on a
        // lock it cannot take as its own.
        {.name = "Tarvo.lock in the runtime folder", .lock = runtime + "/Tarvo.lock", .stationRuns = false},
        // The engine folder's lock: the station runs without it, and says so.
        {.name = "Station.lock in the engine folder", .lock = EngineFolder() + "/Station.lock", .stationRuns = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.lock).path()));
        const QString users = tempPath(QStringLiteral("users-file-%1.txt").arg(c.stationRuns));
        ASSERT_NO_FATAL_FAILURE(MakeLinkToFile(c.lock, users, "the user's own text\n"));

        const ProcessResult r = runStation();
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the user's own text\n");
        EXPECT_EQ(KindOf(c.lock), "link -> " + users);
        EXPECT_TRUE(r.err.contains("it is not a regular file (it is a symbolic link)")) << r.err.toStdString();
        EXPECT_EQ(r.out.contains("shown"), c.stationRuns) << r.out.toStdString();
        QFile::remove(c.lock);
    }
}

} // namespace
