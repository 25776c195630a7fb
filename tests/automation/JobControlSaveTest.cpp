// CJobControl's job save on the station started in this process: the job is
// written through the main window's save command and loads back; a refused
// or failed save reaches the client as the save error, with its status line
// and a black-box line in place of a box, and leaves the file that was there
// as it was.
#include "../mainwindow/MainWindowFixture.h"
#include "FullDisk.h"

#include "automation/AutomationHost.h"
#include "automation/CJobControl.h"
#include "automation/ClientCallSilence.h"
#include "automation/frmAutomationHost.h"
#include "mainwindow/BlackBoxLog.h"
#include "platform/UiService.h"
#include "settings/ProgrammerClass.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

const QString kSaveError = QStringLiteral("There was a problem saving the .qx file.");

class JobControlSaveTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(StartReadyForJobs());
        host.SetStation(&gMainForm->station());
        SetAutomationHost(&host);
    }
    void TearDown() override
    {
        control.reset();
        SetAutomationHost(nullptr);
        MainWindowTest::TearDown();
    }
    ProgrammerClass& data() { return gMainForm->pgmrData(); }
    static QStringList BlackBoxLines()
    {
        QFile log(blackbox::GetLogFolder() + "/BlackBox.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                             : QStringList();
    }
    // The save as a client's call over the bus makes it: inside the call's
    // span (on a station whose switch leaves nobody to answer its boxes).
    void SaveAsClient(const QString& path)
    {
        const ClientCallSilence call;
        jobControl().SaveQxFile(path);
    }
    CJobControl& jobControl()
    {
        if (!control)
            control = std::make_unique<CJobControl>();
        return *control;
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    frmAutomationHost host;
    std::unique_ptr<CJobControl> control;
};

TEST_F(JobControlSaveTest, TheSavedJobIsWrittenAndLoadsBack)
{
    const QString path = tempPath("jobs/line4.qx");
    SaveAsClient(path);
    ASSERT_FALSE(jobControl().LastError()) << jobControl().LastError()->message.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(data().strJobName, path);
    // No note was asked for: an automation client is not an operator.
    EXPECT_TRUE(ui().Shown().isEmpty()) << ui().Shown().join('\n').toStdString();

    data().strJobName.clear();
    jobControl().LoadQxFile(path);
    EXPECT_FALSE(jobControl().LastError());
    EXPECT_EQ(data().strJobName, path);
}

TEST_F(JobControlSaveTest, ARefusedOrFailedSaveIsTheClientsErrorAndKeepsTheOldFile)
{
    const QByteArray before("an older job");
    QFile blocker(tempPath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct
    {
        const char* name;
        QString path;
        bool deviceSelected;
        const char* logged; // what the black-box log says in place of a box
    } cases[] = {
        {"no device", tempPath("nodevice.qx"), false,
         "Automation client's save: No device has been selected. You must select a device before saving a job!"},
        {"folder cannot be made", tempPath("blocker/job.qx"), true, "Automation client's save: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.path.startsWith(tempPath("blocker/"))) {
            QFile old(c.path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        data().blnDeviceSelected = c.deviceSelected;
        const QString jobName = data().strJobName;
        const qsizetype shown = ui().Shown().size();
        const qsizetype logged = BlackBoxLines().size();
        SaveAsClient(c.path);
        ASSERT_TRUE(jobControl().LastError());
        EXPECT_EQ(jobControl().LastError()->name, "com.corvane.Tarvo.Error.CJOBCONTROL_E_ERRORSAVINGFILE");
        EXPECT_EQ(jobControl().LastError()->message, "0x80040229 CJobControl: " + kSaveError);
        EXPECT_TRUE(statusLines().contains("CJobControl Error: " + kSaveError));
        // A client's save waits on no box.
        EXPECT_EQ(ui().Shown().size(), shown) << ui().Shown().join('\n').toStdString();
        const QStringList lines = BlackBoxLines().mid(logged);
        EXPECT_FALSE(lines.filter(QLatin1String(c.logged)).isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(data().strJobName, jobName);
        if (!c.path.startsWith(tempPath("blocker/"))) {
            EXPECT_EQ(ReadAll(c.path), before);
        }
    }
}

// A save on a full disk is the client's error and leaves the job that was
// there byte for byte, with nothing beside it. The job is a small one (a
// device of 8 KB): all of it fits the write buffer, so only the last flush
// meets the full disk.
TEST_F(JobControlSaveTest, ASaveOnAFullDiskIsTheClientsErrorAndKeepsTheOldFile)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    ASSERT_TRUE(operationWindow().SelectDevice(QStringLiteral("KS85T")));
    MarkBufferFromFile();
    const QString path = disk.Path(QStringLiteral("small.qx"));
    const QByteArray saved("an older job");
    ASSERT_TRUE(disk.Put(QStringLiteral("small.qx"), saved));
    ASSERT_TRUE(disk.Fill());
    const QString jobName = data().strJobName;
    SaveAsClient(path);
    ASSERT_TRUE(jobControl().LastError());
    EXPECT_EQ(jobControl().LastError()->name, "com.corvane.Tarvo.Error.CJOBCONTROL_E_ERRORSAVINGFILE");
    EXPECT_EQ(data().strJobName, jobName);
    EXPECT_TRUE(statusLines().contains("CJobControl Error: " + kSaveError));
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(QDir(disk.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("small.qx")});
}

} // namespace
