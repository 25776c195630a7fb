// The label members against the real stand-in editor, started as the
// station starts it and driven over the local link.

#include "FullDisk.h"
#include "TestEnv.h"

#include "mainwindow/LabelPrinting.h"
#include "mainwindow/LocalLabelEditorLink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Answers the label code's questions from fields that each test sets, and records every log and
// status line for the checks.
class Host : public LabelPrinting::Host
{
public:
    QString LabelPrinterDirectory() override { return folder; }
    bool IsVexalMode() override { return vexal; }
    // true makes the label code start Ptedit3, and false makes it start ptedit, as the first
    // test's cases show.
    bool LabelerValue67() override { return newerEditor; }
    void WriteLogInfo(const QString& text) override { log << text; }
    void StatusLine(const QString& text) override { status << text; }

    QString folder = BinDir() + QStringLiteral("/ptouch");
    bool vexal = true;
    bool newerEditor = true;
    QStringList log, status;
};

// Alive, not merely a zombie waiting for whoever adopted it to reap it.
bool Running(qint64 pid)
{
    // The state letter follows ") " after the command name, which may itself hold brackets, hence
    // lastIndexOf; for "1234 (Ptedit3) S ..." the ')' is at 13 and mid(15, 1) gives "S".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A pid of 0, as the link reports when nothing was started, or a missing /proc entry counts as
    // not running.
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName > 0 && line.mid(afterName + 2, 1) != "Z";
}

// Polls every 20 ms; it returns false only if the condition is still false once ms have passed.
bool WaitUntil(const std::function<bool()>& condition, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class LabelEditorProcessTest : public TarvoTest
{
protected:
    void TearDown() override
    {
        // Kills an editor that a failed test left running, and clears the PDF target so the next
        // test starts without it.
        if (Running(link.StartedProcessId()))
            ::kill(pid_t(link.StartedProcessId()), SIGKILL);
        qunsetenv("TARVO_LABEL_PDF");
        TarvoTest::TearDown();
    }

    // Starts the editor and waits until its window takes keys.
    qint64 StartEditor()
    {
        labels.InitLabelerPrint(true);
        const qint64 pid = link.StartedProcessId();
        EXPECT_TRUE(Running(pid)) << host.log.join('\n').toStdString();
        QString reason;
        // Activation is retried until the editor's window takes keys; reason keeps the last
        // failure for the message.
        EXPECT_TRUE(WaitUntil([&] { return link.Activate(QStringLiteral("P-touch EDITOR"), reason); }))
            << qPrintable(reason);
        return pid;
    }

    Host host;
    LocalLabelEditorLink link;
    // Declared after host and link, because it holds references to both and so must be built after
    // them.
    LabelPrinting labels{host, link};
};

TEST_F(LabelEditorProcessTest, StartsTheChosenProgramInItsOwnFolderAndExitEndsIt)
{
    const QString stationFolder = QDir::currentPath();
    const struct
    {
        bool newerEditor, vexal;
        const char* program;
    } cases[] = {{true, true, "Ptedit3"}, {false, true, "ptedit"}, {true, false, "Ptedit3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        host.newerEditor = c.newerEditor;
        host.vexal = c.vexal;
        const qint64 pid = StartEditor();
        // cmdline holds the arguments separated by NUL bytes; the first one is the program path
        // that was started.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0)),
                  host.folder + QLatin1Char('/') + QLatin1String(c.program));
        // Only the editor runs in the editor's folder, and only in Vexal mode.
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(),
                  QFileInfo(c.vexal ? host.folder : stationFolder).canonicalFilePath());
        // Starting the editor in its own folder must not change the station's own working folder.
        EXPECT_EQ(QDir::currentPath(), stationFolder);

        labels.ExitPrintApp();
        EXPECT_TRUE(WaitUntil([&] { return !Running(pid); }));
    }
    // Each exit sends Shift+F and then 'X', so the three cases log three such pairs and nothing
    // else.
    EXPECT_EQ(host.log,
              (QStringList{"SendKeys(Shift + F)", "SendKeys('X')", "SendKeys(Shift + F)", "SendKeys('X')",
                           "SendKeys(Shift + F)", "SendKeys('X')"}));
}

TEST_F(LabelEditorProcessTest, OpensALabelChangesItsTextPrintsItAndSavesIt)
{
    const QString labelFile = tempPath(QStringLiteral("lot7.lbl"));
    {
        QSettings label(labelFile, QSettings::IniFormat);
        label.setValue(QStringLiteral("Label/Text"), QStringLiteral("SN 000000"));
        label.setValue(QStringLiteral("Label/X"), 4);
        label.setValue(QStringLiteral("Label/Y"), 10);
    }
    const QString pdf = tempPath(QStringLiteral("label.pdf"));
    // Set before the editor starts, so the started editor gets it in its environment.
    qputenv("TARVO_LABEL_PDF", pdf.toLocal8Bit());
    const qint64 pid = StartEditor();

    labels.OpenLabelFile(labelFile);
    EXPECT_EQ(labels.GetLabelText(), QStringLiteral("SN 000000"));
    labels.SetLabelerText(QStringLiteral("SN 000123"));
    EXPECT_EQ(labels.GetLabelText(), QStringLiteral("SN 000123"));
    // The two moves shift the text one step each, from (4, 10) to (5, 11), as read back after the
    // save.
    labels.MoveLabelText(1);
    labels.MoveLabelText(3);
    labels.SaveLabelFile();
    labels.PrintLabel();
    // The station's clipboard follows the editor's copy.
    EXPECT_EQ(link.Clipboard(), QStringLiteral("SN 000123"));

    QSettings saved(labelFile, QSettings::IniFormat);
    EXPECT_EQ(saved.value(QStringLiteral("Label/Text")).toString(), QStringLiteral("SN 000123"));
    EXPECT_EQ(saved.value(QStringLiteral("Label/X")).toInt(), 5);
    EXPECT_EQ(saved.value(QStringLiteral("Label/Y")).toInt(), 11);

    // Reading the printed PDF needs pdftotext from poppler-utils.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils";
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(pdftotext.readAllStandardOutput()).trimmed(), QStringLiteral("SN 000123"));

    labels.ExitPrintApp();
    EXPECT_TRUE(WaitUntil([&] { return !Running(pid); }));
    // A clean run adds no status line and logs only the keys that were sent.
    EXPECT_TRUE(host.status.isEmpty());
    for (const QString& line : host.log)
        EXPECT_TRUE(line.startsWith(QLatin1String("SendKeys("))) << qPrintable(line);
}

// A PDF the editor cannot write leaves what stood under the name as it was
// (an earlier label on a full disk, a FIFO, a link to /dev/zero), and the
// editor goes on taking keys.
TEST_F(LabelEditorProcessTest, APdfThatCannotBeWrittenLeavesTheTargetAndTheEditorGoesOn)
{
    FullDisk disk;
    // Skipped where no small filesystem can be mounted to fill up.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray earlier = "%PDF-1.4 an earlier label\n%%EOF\n";
    ASSERT_TRUE(disk.Put(QStringLiteral("earlier.pdf"), earlier));
    // The disk is filled only after earlier.pdf is written, so no new byte fits on it.
    ASSERT_TRUE(disk.Fill());
    const QString fifo = tempPath(QStringLiteral("fifo.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = tempPath(QStringLiteral("zero.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case
    {
        const char* what;
        QString pdf;
    };
    const Case cases[] = {
        {.what = "full disk, earlier PDF", .pdf = disk.Path(QStringLiteral("earlier.pdf"))},
        {.what = "full disk, new file", .pdf = disk.Path(QStringLiteral("new.pdf"))},
        {.what = "FIFO", .pdf = fifo},
        {.what = "link to /dev/zero", .pdf = zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("TARVO_LABEL_PDF", c.pdf.toLocal8Bit());
        const qint64 pid = StartEditor();
        labels.SetLabelerText(QStringLiteral("SN 000042"));
        labels.PrintLabel();
        // The editor answers after its print.
        EXPECT_EQ(labels.GetLabelText(), QStringLiteral("SN 000042"));
        labels.ExitPrintApp();
        EXPECT_TRUE(WaitUntil([&] { return !Running(pid); }));
    }
    // What stood under each name before is still there unchanged, and no new file appeared on the
    // full disk.
    QFile kept(disk.Path(QStringLiteral("earlier.pdf")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    EXPECT_FALSE(QFileInfo::exists(disk.Path(QStringLiteral("new.pdf"))));
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    EXPECT_EQ(QFileInfo(zero).symLinkTarget(), QStringLiteral("/dev/zero"));
}

TEST_F(LabelEditorProcessTest, AKilledEditorIsLoggedAtTheNextMember)
{
    const qint64 pid = StartEditor();
    // The editor is killed behind the label code's back, and the next member must find that out
    // for itself.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Running(pid); }));

    labels.PrintLabel();
    // The failed activation is logged once and no keys are sent.
    ASSERT_EQ(host.log.size(), 1);
    EXPECT_TRUE(
        host.log.at(0).startsWith(QLatin1String("PrintLabel: the \"P-touch EDITOR\" window cannot be activated (")))
        << qPrintable(host.log.at(0));
    EXPECT_TRUE(host.log.at(0).endsWith(QLatin1String("); no keys sent.")));
}

TEST_F(LabelEditorProcessTest, AMissingProgramIsLoggedWithItsPathAndAStatusLine)
{
    // An existing but empty folder, so the program is missing and the folder is not.
    host.folder = tempPath(QStringLiteral("no-editor"));
    QDir().mkpath(host.folder);
    const QString stationFolder = QDir::currentPath();
    labels.InitLabelerPrint(true);
    // Nothing started, so the link reports pid 0.
    EXPECT_EQ(link.StartedProcessId(), 0);
    EXPECT_EQ(host.log,
              (QStringList{"Exception happens when the Tarvo tries to activate PTouch Editor.",
                           "The label editor " + host.folder + "/Ptedit3 cannot be started: no such file."}));
    EXPECT_EQ(host.status, QStringList{"The label editor cannot be started: " + host.folder + "/Ptedit3"});
    EXPECT_EQ(QDir::currentPath(), stationFolder);
}

TEST_F(LabelEditorProcessTest, AFileAtTheSocketsNameThatIsNotItsSocketIsLeftAsItIs)
{
    // A private runtime folder holding an ordinary file under the name the editor gives its
    // socket.
    const QString runtime = tempPath("runtime-with-a-file");
    QDir().mkpath(runtime);
    const QString name = runtime + "/P-touch EDITOR";
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file\n");
    }
    QProcessEnvironment env = childEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    // The editor program is started directly with that runtime folder and must refuse to run.
    const ProcessResult r = RunProgram(BinDir() + "/ptouch/Ptedit3", {}, env, 15000);
    EXPECT_FALSE(r.timedOut);
    // Exit code 1 with a message, and the file is left as it was.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("something that is not this editor's socket stands there")) << r.err.toStdString();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own file\n");
}

} // namespace
