// Operator mode holds in the main window from the moment the station is in
// it, whichever way it got there (the job named at start, the last job taken
// back at start, Load Job, a client's load, Enter Operator Mode) and after
// the window's refreshes (a run, a data file's line): every control that
// would change the job stays closed, tried by the mouse through its menu and
// by its shortcut from the quantity box. Nothing opens (the scripted UI fails
// the test on any window), nothing is written: the locked job and its data
// file stay as they were, byte for byte and untouched.
#include "../mainwindow/MainWindowFixture.h"
#include "../support/FileBytes.h"
#include "../support/ScopedEnv.h"

#include "automation/CJobControl.h"
#include "automation/frmAutomationHost.h"
#include "operation/TabStrip.h"
#include "mainwindow/JobFiles.h"
#include "mainwindow/Station.h"
#include "qxbuffer/DataBuffer.h"
#include "records/frmOperatorPwd.h"
#include "settings/frmConfigure.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

class OperatorModeHoldsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A job locked with "super" to start in operator mode, whose data
        // pattern comes from a file of its own.
        WriteAll(dataFile, kData);
        ASSERT_TRUE(start(QStringLiteral("-device AM27C512 -prog_file \"%1\"").arg(dataFile)));
        ASSERT_EQ(DataBuffer::Instance().Bytes(0, kData.size()), kData);
        data().bRemindToVerifyChecksum = false;
        QXPgmrControl& e = gMainForm->QXProgrammer;
        e.ChangeSealbookPassword(QString(), QStringLiteral("super"));
        bool op = true, mark = false;
        e.SealbookConfigure210(op, QString(), mark);
        bool ok = false;
        gMainForm->ExecSaveJobCmd(1, job, ok);
        ASSERT_TRUE(ok) << ui().Shown().join('\n').toStdString();
        // The engine leaves the saving station in supervisor mode.
        op = false;
        e.SealbookConfigure210(op, QString(), mark);
        stop();
        // Any write would move the files' times on.
        for (const QString& file : {job, dataFile}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
        }
        jobBytes = ReadAll(job);
    }

    ProgrammerClass& data() { return gMainForm->pgmrData(); }
    bool startActive(const QString& commandLine = {})
    {
        if (!start(commandLine))
            return false;
        gMainForm->activateWindow();
        return QTest::qWaitForWindowActive(gMainForm);
    }

    // Sealbook > Enter Supervisor Mode, its password prompt answered with
    // the job's password through its own OK button.
    void enterSupervisorMode()
    {
        ui().OnModal([](QDialog* dialog) {
            auto* prompt = qobject_cast<frmOperatorPwd*>(dialog);
            if (!prompt)
                return int(QDialog::Rejected);
            prompt->txtPwd->setText(QStringLiteral("super"));
            QTest::mouseClick(prompt->cmdOK, Qt::LeftButton);
            return prompt->result();
        });
        gMainForm->mnuEnterNewMode->trigger();
    }

    // File > Configure with the given port and model, confirmed through its
    // OK button; the next modal window (a password prompt) is answered by
    // prompt when given.
    void configure(const QString& port, const QString& model, std::function<int(QDialog*)> prompt = {})
    {
        ui().OnModal([port, model](QDialog* dialog) {
            auto* configure = qobject_cast<frmConfigure*>(dialog);
            EXPECT_NE(configure, nullptr);
            if (!configure)
                return int(QDialog::Rejected);
            if (!port.isEmpty())
                configure->cboLPTPort->setCurrentIndex(configure->cboLPTPort->findText(port));
            QComboBox* models = configure->cboProgrammerModel;
            models->setCurrentIndex(models->findText(model));
            EXPECT_EQ(models->currentText(), model);
            QTest::mouseClick(configure->btnOK, Qt::LeftButton);
            return dialog->result();
        });
        if (prompt)
            ui().OnModal(std::move(prompt));
        gMainForm->mnuFileConfigure->trigger();
    }
    // A password prompt answered with the password (Cancel when empty)
    // through its own buttons; counts the prompts.
    std::function<int(QDialog*)> answerPrompt(const QString& password)
    {
        return [this, password](QDialog* dialog) {
            auto* prompt = qobject_cast<frmOperatorPwd*>(dialog);
            EXPECT_NE(prompt, nullptr);
            if (!prompt)
                return int(QDialog::Rejected);
            ++prompts;
            if (password.isEmpty()) {
                QTest::mouseClick(prompt->cmdCancel, Qt::LeftButton);
            } else {
                prompt->txtPwd->setText(password);
                QTest::mouseClick(prompt->cmdOK, Qt::LeftButton);
            }
            return prompt->result();
        };
    }
    int prompts = 0;

    // The main window's controls operator mode closes, by object name.
    static QStringList ClosedControls()
    {
        return {
            "mnuDefaultConfigure",   "mnuSaveJob",           "mnuSaveJobAs",          "mnuSealbookConfigure",
            "mnuJobChangePassword",  "cmdSaveJob",           "OpenDataPattern",       "SaveDataPattern",
            "SaveDataPatternAs",     "EditDataPattern",      "DataPatternOptions",    "ClearDataPattern",
            "Serialization",         "mnuSelectDevice",      "mnuDeviceRange",        "mnuDeviceByteOrder",
            "mnuDeviceSetsAndBanks", "mnuDeviceTestVectors", "mnuDeviceBufferOffset", "mnuDeviceNandOptions",
            "mnuRecentFile1",
        };
    }
    static QStringList LiveClosedControls()
    {
        QStringList live;
        for (const QString& name : ClosedControls()) {
            QObject* control = gMainForm->findChild<QObject*>(name);
            if (auto* action = qobject_cast<QAction*>(control); action && action->isEnabled())
                live << name;
            if (auto* button = qobject_cast<QWidget*>(control); button && button->isEnabled())
                live << name;
        }
        return live;
    }

    // Each closed menu item as the operator reaches it: its menu opened by
    // a click on its title, the item clicked; then each closed shortcut from
    // the quantity box; then the job-save button.
    void TryEveryClosedControl()
    {
        QMenuBar* bar = gMainForm->menuBar();
        for (const QString& name : ClosedControls()) {
            auto* item = gMainForm->findChild<QAction*>(name);
            if (!item || !item->isVisible())
                continue;
            SCOPED_TRACE(name.toStdString());
            QMenu* menu = qobject_cast<QMenu*>(item->parent());
            ASSERT_NE(menu, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            QTest::qWait(20);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
        gMainForm->txtNumCopies->setFocus();
        for (const char* key : {"Ctrl+O", "Ctrl+E", "Ctrl+D", "Ctrl+S", "Ctrl+A"}) {
            SCOPED_TRACE(key);
            const QKeyCombination k = QKeySequence(QString::fromLatin1(key))[0];
            QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
            QTest::qWait(20);
        }
        QTest::mouseClick(gMainForm->cmdSaveJob, Qt::LeftButton);
    }

    void ExpectJobUntouched()
    {
        EXPECT_EQ(ReadAll(job), jobBytes);
        EXPECT_EQ(ReadAll(dataFile), kData);
        EXPECT_EQ(QFileInfo(job).lastModified(), kLongAgo);
        EXPECT_EQ(QFileInfo(dataFile).lastModified(), kLongAgo);
    }

    const QByteArray kData = QByteArray(2048, '\x5a') + QByteArray(2048, '\xa5');
    const QDateTime kLongAgo = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QString job = tempPath("locked.qx");
    const QString dataFile = tempPath("master.bin");
    QByteArray jobBytes;
};

TEST_F(OperatorModeHoldsTest, EveryWayIntoOperatorModeClosesWhatWouldChangeTheJob)
{
    const struct
    {
        const char* way;
        const char* commandLine;
        std::function<void()> enter; // on the started station
    } ways[] = {
        {.way = "the job named at start", .commandLine = "-SK", .enter = [] {}},
        {.way = "the last job taken back at start",
         .commandLine = "",
         .enter =
             [this] {
                 // Start-up's last steps again, on a station set to take
                 // the last job back in operator mode.
                 ProgrammerClass& d = data();
                 bool op = true, mark = false;
                 // Set up as a supervisor would have left it (operator mode
                 // refuses the engine's Sealbook settings).
                 d.bStartInOperatorMode = false;
                 gMainForm->QXProgrammer.SealbookConfigure210(op, QString(), mark);
                 d.bAutoLoadJob = true;
                 d.strJobName = job;
                 gMainForm->bInitialized = false;
                 gMainForm->InitializeGui();
             }},
        {.way = "Load Job",
         .commandLine = "",
         .enter =
             [this] {
                 ui().Answer(job); // the file dialog
                 gMainForm->txtNumCopies->setFocus();
                 QTest::keyClick(gMainForm->txtNumCopies, Qt::Key_L, Qt::ControlModifier);
             }},
        {.way = "a client's load",
         .commandLine = "",
         .enter = [this] { EXPECT_EQ(gMainForm->station().Jobs()->LoadQxFileForClient(job), 0); }},
        {.way = "Enter Operator Mode",
         .commandLine = "",
         .enter =
             [this] {
                 bool ok = false;
                 gMainForm->ExecLoadJobCmd(1, job, ok);
                 ASSERT_TRUE(ok);
                 if (data().bStartInOperatorMode)
                     enterSupervisorMode();
                 ASSERT_FALSE(data().bStartInOperatorMode);
                 QMenuBar* bar = gMainForm->menuBar();
                 QMenu* menu = gMainForm->mnuSealbook;
                 QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
                 ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
                 QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(gMainForm->mnuEnterNewMode).center());
             }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        ASSERT_TRUE(startActive(*w.commandLine ? QStringLiteral("-SK \"%1\"").arg(job) : QString()));
        w.enter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return data().bStartInOperatorMode && data().strJobName == job; }));
        EXPECT_TRUE(gMainForm->windowTitle().contains("<Operator Mode>")) << gMainForm->windowTitle().toStdString();
        EXPECT_EQ(LiveClosedControls().join(' ').toStdString(), "");
        TryEveryClosedControl();

        // A run ends and the data file's line is drawn again.
        frmProgram& p = operationWindow();
        p.SelectTab(1);
        ASSERT_TRUE(p.btnAction->isEnabled());
        QTest::mouseClick(p.btnAction, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gMainForm->station().RunInProgress(); }));
        EXPECT_EQ(LiveClosedControls().join(' ').toStdString(), "");
        TryEveryClosedControl();
        ExpectJobUntouched();
        stop();
    }
}

// Supervisor mode opens again what operator mode closed, the serialization
// settings among them.
TEST_F(OperatorModeHoldsTest, SupervisorModeOpensTheControlsAgain)
{
    ASSERT_TRUE(startActive(QStringLiteral("-SK \"%1\"").arg(job)));
    ASSERT_TRUE(data().bStartInOperatorMode);
    enterSupervisorMode();
    ASSERT_FALSE(data().bStartInOperatorMode);
    QStringList closed = ClosedControls();
    for (const QString& live : LiveClosedControls())
        closed.removeAll(live);
    // Hidden or never shown for this device: the recent file is drawn only
    // once a file was opened here, the Device menu shows what it supports.
    for (const QString& name : closed) {
        auto* item = gMainForm->findChild<QAction*>(name);
        EXPECT_TRUE(item && !item->isVisible()) << name.toStdString();
    }
    EXPECT_TRUE(gMainForm->Serialization->isEnabled());
    EXPECT_TRUE(gMainForm->SaveDataPattern->isEnabled());
    EXPECT_TRUE(gMainForm->EditDataPattern->isEnabled());
    stop();
}

// A job loaded in operator mode, locked or not, does not lift the lock:
// leaving operator mode takes the password in force since the mode began;
// a wrong one keeps the mode, and the locked job stays as it was.
TEST_F(OperatorModeHoldsTest, AJobLoadedInOperatorModeDoesNotLiftThePassword)
{
    // An unlocked job of the same device and data.
    const QString unlocked = tempPath("open.qx");
    ASSERT_TRUE(start(QStringLiteral("-device AM27C512 -prog_file \"%1\"").arg(dataFile)));
    data().bRemindToVerifyChecksum = false;
    ASSERT_TRUE(gMainForm->QXProgrammer.ChangeSealbookPassword(QStringLiteral("super"), QString()));
    ASSERT_FALSE(gMainForm->QXProgrammer.HasSealbookPassword());
    bool ok = false;
    gMainForm->ExecSaveJobCmd(1, unlocked, ok);
    ASSERT_TRUE(ok) << ui().Shown().join('\n').toStdString();
    stop();

    const struct
    {
        const char* way;
        std::function<void()> load;
    } ways[] = {
        {.way = "Load Job",
         .load =
             [&] {
                 bool loaded = false;
                 gMainForm->ExecLoadJobCmd(1, unlocked, loaded);
                 EXPECT_TRUE(loaded);
             }},
        {.way = "a client's load",
         .load = [&] { EXPECT_EQ(gMainForm->station().Jobs()->LoadQxFileForClient(unlocked), 0); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        ASSERT_TRUE(startActive(QStringLiteral("-SK \"%1\"").arg(job)));
        ASSERT_TRUE(data().bStartInOperatorMode);
        w.load();
        ASSERT_EQ(data().strJobName, unlocked);
        ASSERT_TRUE(data().bStartInOperatorMode);

        // A wrong password: the prompt comes, the box says so, the mode stays.
        int prompts = 0;
        ui().OnModal([&](QDialog* dialog) {
            auto* prompt = qobject_cast<frmOperatorPwd*>(dialog);
            if (!prompt)
                return int(QDialog::Rejected);
            ++prompts;
            prompt->txtPwd->setText(QStringLiteral("guess"));
            QTest::mouseClick(prompt->cmdOK, Qt::LeftButton);
            return prompt->result();
        });
        ui().Answer(vb::vbOK);
        gMainForm->mnuEnterNewMode->trigger();
        EXPECT_EQ(prompts, 1);
        EXPECT_TRUE(ui().Shown().join('\n').contains("Invalid password! Cannot enter the supervisor mode!"))
            << ui().Shown().join('\n').toStdString();
        EXPECT_TRUE(data().bStartInOperatorMode);
        EXPECT_FALSE(gMainForm->mnuSaveJobAs->isEnabled());

        // The password in force opens it.
        enterSupervisorMode();
        EXPECT_FALSE(data().bStartInOperatorMode);
        ExpectJobUntouched();
        stop();
    }
}

// In operator mode no run performs what the operator could not start (Read,
// Blank check, Secure), whoever starts it: a client's job and the run's own
// entry (the engine's start request takes it) end with the documented
// result, one status line each, and the job's data stays as it was.
TEST_F(OperatorModeHoldsTest, NoRunPerformsAnOperationTheOperatorCouldNotStart)
{
    ASSERT_TRUE(startActive(QStringLiteral("-SK \"%1\"").arg(job)));
    ASSERT_TRUE(data().bStartInOperatorMode);
    // The automation classes reach the station as start-up installs it.
    frmAutomationHost host;
    host.SetStation(&gMainForm->station());
    SetAutomationHost(&host);
    const auto uninstall = qScopeGuard([] { SetAutomationHost(nullptr); });
    frmProgram& p = operationWindow();
    const QString dataShown = p.txtFile->text();
    constexpr qint32 kClosedInOperatorMode = -1010;
    int tried = 0;
    for (const qint32 action : {3, 4, 6}) {
        const qint16 tab = p.intActionTabIndex[size_t(action)];
        if (tab < 1)
            continue; // the device has no such tab
        SCOPED_TRACE(action);
        p.SelectTab(tab);
        ASSERT_EQ(p.udtAction, action);
        EXPECT_FALSE(p.btnAction->isEnabled());
        QString caption = p.tabOperation->Caption(tab);
        caption.remove('&');
        const QString refusal = caption + QStringLiteral(" refused: the operation cannot run in operator mode.");

        const qsizetype before = statusLines().size();
        CJobControl client;
        QSignalSpy complete(&client, &CJobControl::NotifyJobComplete);
        client.BeginJob(1);
        ASSERT_FALSE(client.LastError()) << client.LastError()->message.toStdString();
        ASSERT_TRUE(complete.wait(20000)) << statusLines().join('\n').toStdString();
        EXPECT_EQ(complete.at(0).at(0).toInt(), kClosedInOperatorMode);
        EXPECT_EQ(p.ExecuteOperation(), kClosedInOperatorMode);
        EXPECT_EQ(statusLines().mid(before), (QStringList{refusal, refusal}));
        ++tried;

        EXPECT_EQ(DataBuffer::Instance().Bytes(0, kData.size()), kData);
        EXPECT_EQ(p.txtFile->text(), dataShown);
        EXPECT_EQ(data().strJobName, job);
        EXPECT_TRUE(data().bStartInOperatorMode);
    }
    EXPECT_GE(tried, 2) << "the device offers Read and Blank check";
    ExpectJobUntouched();
    stop();
}

// A model change in operator mode (File > Configure) keeps the job: its
// name stays in the title, and the USB model's site numbering, which would
// change it, stays closed until supervisor mode.
TEST_F(OperatorModeHoldsTest, AModelChangeInOperatorModeKeepsTheJobAndItsLock)
{
    ASSERT_TRUE(startActive(QStringLiteral("-SK \"%1\"").arg(job)));
    ASSERT_TRUE(data().bStartInOperatorMode);
    QString chosen;
    ui().OnModal([&](QDialog* dialog) {
        auto* configure = qobject_cast<frmConfigure*>(dialog);
        if (!configure)
            return int(QDialog::Rejected);
        QComboBox* models = configure->cboProgrammerModel;
        models->setCurrentIndex(models->findText(QStringLiteral("RE-620/USB")));
        chosen = models->currentText();
        configure->btnOK_Click();
        return dialog->result();
    });
    gMainForm->mnuFileConfigure->trigger();
    ASSERT_EQ(chosen, "RE-620/USB");
    ASSERT_TRUE(gMainForm->QXProgrammer.IsUsbProgrammer());
    EXPECT_TRUE(data().bStartInOperatorMode);
    EXPECT_EQ(data().strJobName, job);
    EXPECT_TRUE(gMainForm->windowTitle().contains("[Job - " + job + "]")) << gMainForm->windowTitle().toStdString();
    EXPECT_TRUE(gMainForm->windowTitle().contains("<Operator Mode>")) << gMainForm->windowTitle().toStdString();
    EXPECT_FALSE(gMainForm->mnuToolsSiteNumberAssignment->isEnabled());
    EXPECT_EQ(LiveClosedControls().join(' ').toStdString(), "");
    ExpectJobUntouched();

    enterSupervisorMode();
    ASSERT_FALSE(data().bStartInOperatorMode);
    EXPECT_TRUE(gMainForm->mnuToolsSiteNumberAssignment->isEnabled());
    stop();
}

// File > Configure with another programmer model leaves operator mode only
// through the mode switch: the password in force is asked; cancelled, the
// station stays in operator mode and a client's changes are still refused;
// given, the station is in supervisor mode.
TEST_F(OperatorModeHoldsTest, ConfigureLeavesOperatorModeOnlyWithThePassword)
{
    // A station in supervisor mode with "super" in force enters operator
    // mode through the Sealbook menu.
    ASSERT_TRUE(startActive());
    ASSERT_FALSE(data().bStartInOperatorMode);
    gMainForm->mnuEnterNewMode->trigger();
    ASSERT_TRUE(data().bStartInOperatorMode);
    frmAutomationHost host;
    host.SetStation(&gMainForm->station());
    SetAutomationHost(&host);
    const auto uninstall = qScopeGuard([] { SetAutomationHost(nullptr); });

    // The engine's configuration changes with the model and the port: the
    // mode follows its setting (supervisor), asked through the password.
    configure(QStringLiteral("LPT1"), QStringLiteral("RB-310"), answerPrompt(QString()));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(gMainForm->QXProgrammer.ProgrammerModelName(), QStringLiteral("RB-310"));
    EXPECT_TRUE(data().bStartInOperatorMode);
    EXPECT_TRUE(gMainForm->windowTitle().contains("<Operator Mode>")) << gMainForm->windowTitle().toStdString();
    EXPECT_EQ(LiveClosedControls().join(' ').toStdString(), "");
    {
        CJobControl client;
        client.SetJobParameter(QStringLiteral("DeviceOptions.Blank Check"), QStringLiteral("DISABLE"));
        ASSERT_TRUE(client.LastError());
        EXPECT_EQ(client.LastError()->name, "com.corvane.Tarvo.Error.CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED");
        client.SaveQxFile(job);
        ASSERT_TRUE(client.LastError());
        EXPECT_EQ(client.LastError()->name, "com.corvane.Tarvo.Error.CJOBCONTROL_E_AUTOHANDLERMODEREQUIRED");
    }
    ExpectJobUntouched();

    configure(QStringLiteral("LPT1"), QStringLiteral("RB-320"), answerPrompt(QStringLiteral("super")));
    EXPECT_EQ(prompts, 2);
    EXPECT_FALSE(data().bStartInOperatorMode);
    EXPECT_FALSE(gMainForm->windowTitle().contains("<Operator Mode>")) << gMainForm->windowTitle().toStdString();
    ExpectJobUntouched();
    stop();
}

// In operator mode a model the locked job's device does not run on is
// refused with the reason: the model the job runs on comes back with the
// job's device, its data, its name and its lock. In supervisor mode the
// same model clears the device, as before.
TEST_F(OperatorModeHoldsTest, AModelTheLockedJobsDeviceDoesNotRunOnIsRefusedInOperatorMode)
{
    const ScopedEnv model("TARVO_ENGINE_MODEL", QStringLiteral("RG-1040/4"));
    const QString gang = tempPath("gang.qx");
    const QByteArray gangData = QByteArray(4096, '\x3c');
    {
        ASSERT_TRUE(start(QStringLiteral("-device NV29GL128-G")));
        MarkBufferFromFile();
        DataBuffer::Instance().Write(0, reinterpret_cast<const quint8*>(gangData.constData()), gangData.size());
        QXPgmrControl& e = gMainForm->QXProgrammer;
        bool op = true, mark = false;
        e.SealbookConfigure210(op, QString(), mark);
        bool ok = false;
        gMainForm->ExecSaveJobCmd(1, gang, ok);
        ASSERT_TRUE(ok) << ui().Shown().join('\n').toStdString();
        op = false;
        e.SealbookConfigure210(op, QString(), mark);
        stop();
    }
    const QByteArray gangBytes = ReadAll(gang);

    ASSERT_TRUE(startActive(QStringLiteral("-SK \"%1\"").arg(gang)));
    QXPgmrControl& e = gMainForm->QXProgrammer;
    ASSERT_TRUE(data().bStartInOperatorMode);
    ASSERT_EQ(e.ProgrammerModelName(), QStringLiteral("RG-1040/4"));
    ASSERT_EQ(e.DeviceName(), QStringLiteral("NV29GL128-G"));
    const QString title = gMainForm->windowTitle();
    ui().Answer(vb::vbOK); // the refusal
    configure(QString(), QStringLiteral("RA-210"));
    const QString refusal = QStringLiteral(
        "Configuration Error\tThe programmer model cannot be changed: the job cannot be changed in operator mode.");
    EXPECT_EQ(ui().Shown().filter(refusal).size(), 1) << ui().Shown().join('\n').toStdString();
    EXPECT_TRUE(ui().Shown().filter("could not be selected").isEmpty()) << ui().Shown().join('\n').toStdString();
    EXPECT_EQ(e.ProgrammerModelName(), QStringLiteral("RG-1040/4"));
    EXPECT_EQ(e.DeviceName(), QStringLiteral("NV29GL128-G"));
    EXPECT_TRUE(data().blnDeviceSelected);
    EXPECT_EQ(DataBuffer::Instance().Bytes(0, gangData.size()), gangData);
    EXPECT_EQ(data().strJobName, gang);
    EXPECT_TRUE(data().bStartInOperatorMode);
    EXPECT_EQ(gMainForm->windowTitle(), title);
    EXPECT_EQ(ReadAll(gang), gangBytes);

    // Supervisor mode takes the model, and the device goes (told). (On the
    // demo port the engine's configuration leaves the mode as it is.)
    ASSERT_NO_FATAL_FAILURE(enterSupervisorMode());
    ASSERT_FALSE(data().bStartInOperatorMode);
    ui().Answer(vb::vbOK); // the device could not be selected
    configure(QStringLiteral("DEMO"), QStringLiteral("RA-210"));
    EXPECT_EQ(ui().Shown().filter("could not be selected for this programmer model.").size(), 1)
        << ui().Shown().join('\n').toStdString();
    EXPECT_EQ(e.ProgrammerModelName(), QStringLiteral("RA-210"));
    EXPECT_FALSE(data().blnDeviceSelected);
    stop();
}

// No programmer model is taken while a job runs: File > Configure opened
// before a client's job and confirmed during it is refused with the reason
// (the client's job runs silent, so its status line says it), and the job
// runs on the programmer it began with.
TEST_F(OperatorModeHoldsTest, ConfigureTakesNoModelWhileAJobRuns)
{
    const ScopedEnv faults("TARVO_ENGINE_FAULTS", QStringLiteral("delay=0;delay.device=300"));
    ASSERT_TRUE(start(QStringLiteral("-device AM27C512")));
    ASSERT_FALSE(data().bStartInOperatorMode);
    frmAutomationHost host;
    host.SetStation(&gMainForm->station());
    SetAutomationHost(&host);
    const auto uninstall = qScopeGuard([] { SetAutomationHost(nullptr); });
    QXPgmrControl& e = gMainForm->QXProgrammer;
    const QString model = e.ProgrammerModelName();
    ASSERT_NE(model, QStringLiteral("RB-310"));

    CJobControl client;
    QSignalSpy complete(&client, &CJobControl::NotifyJobComplete);
    ui().OnModal([&](QDialog* dialog) {
        auto* configure = qobject_cast<frmConfigure*>(dialog);
        EXPECT_NE(configure, nullptr);
        if (!configure)
            return int(QDialog::Rejected);
        QComboBox* models = configure->cboProgrammerModel;
        models->setCurrentIndex(models->findText(QStringLiteral("RB-310")));
        client.BeginJob(3);
        QTimer::singleShot(200, configure->btnOK, &QPushButton::click);
        EXPECT_TRUE(complete.wait(30000));
        QTest::mouseClick(configure->btnCancel, Qt::LeftButton);
        return dialog->result();
    });
    gMainForm->mnuFileConfigure->trigger();
    ASSERT_EQ(complete.size(), 1);
    EXPECT_EQ(complete.at(0).at(0).toInt(), 0);
    // The client's job runs silent: the box is the status line's.
    EXPECT_EQ(statusLines()
                  .filter("The programmer model cannot be changed: the job cannot be changed while a job is running.")
                  .size(),
              1)
        << statusLines().join('\n').toStdString();
    EXPECT_EQ(e.ProgrammerModelName(), model);
    EXPECT_EQ(e.DeviceName(), QStringLiteral("AM27C512"));
    stop();
}

} // namespace
