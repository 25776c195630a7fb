// The simulated engine with its folder and the host's summary folder on a
// full disk: the station settings, the Sealbook settings, the device list
// and the automatic job summary each keep the file that was there, and the
// engine tells the host (an event, a False answer or an error) instead of
// reporting the save as done; its events name the system's reason.
#include "CompanionFixture.h"
#include "FullDisk.h"
#include "ScopedEnv.h"

#include "engine/QXPgmrControl.h"
#include "platform/AutomationError.h"
#include "platform/Companion.h"
#include "platform/Dispatch.h"

#include <QDir>
#include <QFile>

namespace {

class Host : public IEventSink
{
public:
    void Fire(const QString& name, QVariantList& args) override
    {
        if (name == QLatin1String("SysInfoMessage"))
            told << args.value(0).toString();
        if (name == QLatin1String("RequestAutoSaveSealbookDir") && !args.isEmpty())
            args[0] = summaries;
    }
    QStringList told;
    QString summaries;
};

class EngineFullDiskTest : public CompanionFixture
{};

TEST_F(EngineFullDiskTest, EveryFileTheEngineWritesIsKeptAndTheFailureTold)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    // The engine keeps its folder in the data home.
    const ScopedEnv dataHome("XDG_DATA_HOME", disk.Path(QStringLiteral("data")));
    ASSERT_EQ(Register(QStringLiteral("QXPgmr.ocx")), companion::S_OK);
    Host host;
    host.summaries = disk.Path(QStringLiteral("summaries"));
    ASSERT_TRUE(QDir().mkpath(host.summaries));
    QXPgmrControl engine;
    engine.Attach(companion::CreateControl(QString::fromLatin1(QXPgmrControl::ClassName)));
    engine.Control()->SetEventSink(&host);
    engine.StartupValue108(BinDir());
    ASSERT_EQ(engine.LoadAlgorithmDatabase(QStringLiteral("qxalg.db")), 0);
    engine.SelectDeviceByName(QStringLiteral("AM27C512"), false);
    ASSERT_TRUE(engine.ChangeSealbookPassword(QString(), QStringLiteral("supervisor")));
    engine.GenerateDeviceList();

    const QDir folder(engine.EngineDirectory());
    const QString ini = folder.filePath(QStringLiteral("engine.ini"));
    const QString list = folder.filePath(QStringLiteral("DeviceList.txt"));
    const QByteArray iniBefore = FullDisk::Contents(ini);
    const QByteArray listBefore = FullDisk::Contents(list);
    ASSERT_TRUE(iniBefore.contains("[Sealbook]")) << iniBefore.toStdString();
    ASSERT_TRUE(iniBefore.contains("AM27C512")) << iniBefore.toStdString();
    ASSERT_FALSE(listBefore.isEmpty());
    ASSERT_TRUE(host.told.isEmpty()) << host.told.join('\n').toStdString();

    ASSERT_TRUE(disk.Fill());
    engine.SelectDeviceByName(QStringLiteral("SL18F4550"), false);
    ASSERT_EQ(host.told.size(), 1);
    EXPECT_TRUE(host.told[0].contains(ini)) << host.told[0].toStdString();
    EXPECT_TRUE(host.told[0].contains(QLatin1String("No space left on device"))) << host.told[0].toStdString();
    EXPECT_EQ(FullDisk::Contents(ini), iniBefore);

    EXPECT_FALSE(engine.ChangeSealbookPassword(QStringLiteral("supervisor"), QStringLiteral("other")));
    EXPECT_EQ(FullDisk::Contents(ini), iniBefore);
    EXPECT_TRUE(engine.CheckSealbookPassword(QStringLiteral("supervisor")));

    EXPECT_THROW(engine.GenerateDeviceList(), AutomationError);
    EXPECT_EQ(FullDisk::Contents(list), listBefore);

    host.told.clear();
    engine.AutoSaveJobSummary(QStringLiteral("Job Summary"));
    ASSERT_EQ(host.told.size(), 1);
    EXPECT_TRUE(host.told[0].contains(host.summaries)) << host.told[0].toStdString();
    EXPECT_TRUE(host.told[0].contains(QLatin1String("No space left on device"))) << host.told[0].toStdString();
    EXPECT_TRUE(QDir(host.summaries).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"DeviceList.txt", "engine.ini"}));

    engine.Control()->SetEventSink(nullptr);
}

} // namespace
