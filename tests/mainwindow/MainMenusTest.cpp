// The main window's menu bar on a running station: the tree, the commands
// behind the items as the engine sees them, the menu rules, the quantity
// box, the data pattern viewer and the help.
#include "MainWindowFixture.h"

#include "device/frmDeviceConfigure.h"
#include "engine/DataPaneControl.h"
#include "mainwindow/BlackBoxLog.h"
#include "mainwindow/HelpTopic.h"
#include "mainwindow/VersionStrings.h"
#include "operation/OperationLists.h"
#include "platform/AppInfo.h"
#include "platform/AutomationError.h"
#include "settings/ProgrammerClass.h"
#include "settings/SettingsStore.h"
#include "settings/frmConfigure.h"
#include "shell/ComponentRegistration.h"
#include "shell/frmAbout.h"
#include "shell/frmTechSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>
#include <QtTest/QTest>

namespace {

using namespace QXPgmrId;

// The engine as the window gets it, with members the test makes fail as the
// engine would (any kind of call).
class FailingEngine : public IDispatchControl
{
public:
    // Keeps a reference to the fixture's failing set rather than a copy, so members the test
    // inserts after start() fail from then on; the set must outlive this wrapper. The wrapped
    // engine is owned here.
    FailingEngine(const QSet<int>& failing, std::unique_ptr<IDispatchControl> engine)
        : m_failing(failing),
          m_engine(std::move(engine))
    {
    }
    // A member in the failing set still reaches the wrapped engine, so it shows in engine.calls,
    // and then an AutomationError is thrown whose message is the text the tests look for in error
    // boxes and in the black box log. Every other member is passed on unchanged, with its own call
    // kind.
    QVariant Invoke(int dispid, InvokeKind kind, QVariantList& args) override
    {
        if (m_failing.contains(dispid)) {
            // The failing member is sent on as a property read whatever its kind, so its recorded
            // line takes the read form: the load test looks for "RefreshState202[0, 0, 0]", not
            // the parenthesised method form.
            m_engine->Invoke(dispid, InvokeKind::PropertyGet, args); // recorded, answer dropped
            throw AutomationError(qint32(0x80004005u), QStringLiteral("QXPGMRLib.QXPgmr"),
                                  QStringLiteral("The programmer did not answer."));
        }
        // Not failing: the call goes on with the caller's kind and arguments, and its answer is
        // returned as is.
        return m_engine->Invoke(dispid, kind, args);
    }
    int GetIDOfName(const QString& name) const override { return m_engine->GetIDOfName(name); }
    void SetEventSink(IEventSink* sink) override { m_engine->SetEventSink(sink); }
    QString ClassName() const override { return m_engine->ClassName(); }
    QWidget* Widget() override { return m_engine->Widget(); }

private:
    // A reference, so it follows the fixture's set: the test at the Power Supply items reassigns
    // the set per case and each new member takes effect at once.
    const QSet<int>& m_failing;
    std::unique_ptr<IDispatchControl> m_engine;
};

// The data pattern viewer: keeps what it is given, records its calls, and
// lets the test play the operator while the editor is open.
class RecordingViewer : public IDispatchControl
{
public:
    // Values the window has put, keyed by member id; a read of an id never put returns an invalid
    // QVariant.
    QHash<int, QVariant> values;
    // One line per put or method call, in call order: "Name=value" for a put, "Name(firstArg)" for
    // a method.
    QStringList calls;
    // Runs inside ShowEditor, so the test can change values as the operator would before the
    // window reads them back.
    std::function<void(RecordingViewer&)> whileOpen;

    // Names come from the DataPaneControl member table, or the bare id when the table has none. A
    // put stores and logs its first argument, a read returns what was stored, and a method logs
    // only its first argument and, for ShowEditor, runs whileOpen before returning.
    QVariant Invoke(int dispid, InvokeKind kind, QVariantList& args) override
    {
        const MemberInfo* member = FindMember(DataPaneControl::Members(), dispid);
        const QString name = member ? QString::fromLatin1(member->name) : QString::number(dispid);
        switch (kind) {
        case InvokeKind::PropertyPut:
            values[dispid] = args.value(0);
            calls << name + "=" + Text(args.value(0));
            return {};
        case InvokeKind::PropertyGet: return values.value(dispid);
        case InvokeKind::Method:
            // Only the first argument is logged, so a call with more arguments still reads like
            // "SetBlankBitValue(1)".
            calls << name + "(" + (args.isEmpty() ? QString() : Text(args.value(0))) + ")";
            if (dispid == DataPaneId::ShowEditor && whileOpen)
                whileOpen(*this);
            return {};
        }
        return {};
    }
    // Name lookups always fail and no widget is given; the window reaches the viewer through
    // member ids only.
    int GetIDOfName(const QString&) const override { return -1; }
    void SetEventSink(IEventSink*) override {}
    QString ClassName() const override { return QString::fromLatin1(DataPaneControl::ClassName); }
    QWidget* Widget() override { return nullptr; }

    // A bool is written as -1 or 0, the form of the engine's VbBool, so a put of true logs
    // "FuseMode=-1"; any other value is written by toString, so 65536 logs "DataSize=65536".
    static QString Text(const QVariant& v)
    {
        return v.typeId() == QMetaType::Bool ? QString::number(v.toBool() ? -1 : 0) : v.toString();
    }
};

// Runs each test against the real main window with the engine scripted and the data pattern viewer
// replaced by a recorder.
class MainMenusTest : public MainWindowTest
{
protected:
    // Runs after the base setup, and every control the window creates passes through the wrapper:
    // the programmer engine is wrapped in ScriptedEngine, answering from the fixture's engine, and
    // then in FailingEngine. The data pane control is replaced by a RecordingViewer, and the real
    // control is destroyed when the lambda returns. All other controls pass through untouched.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frmMain::SetControlWrapper(
            [this](std::unique_ptr<IDispatchControl> control) -> std::unique_ptr<IDispatchControl> {
                if (control->ClassName() == QLatin1String(QXPgmrControl::ClassName))
                    return std::make_unique<FailingEngine>(
                        failing, std::make_unique<ScriptedEngine>(engine, std::move(control)));
                if (control->ClassName() == QLatin1String(DataPaneControl::ClassName)) {
                    auto recording = std::make_unique<RecordingViewer>();
                    // The window owns the recorder; this raw pointer only lets the test read its
                    // calls and set whileOpen.
                    viewer = recording.get();
                    return recording;
                }
                return control;
            });
    }
    void TearDown() override
    {
        // Cleared first, so the pointer is not kept past the window that owns the recorder.
        viewer = nullptr;
        MainWindowTest::TearDown();
    }

    // Goes through gMainForm, so the tests call it only after start() has succeeded.
    ProgrammerClass& data() { return gMainForm->pgmrData(); }
    // The const_cast is needed only because ui() is not const. The list holds every line the
    // scripted UI service logged, both message boxes and modal dialogs; a dialog's line contains
    // "\tModal\t".
    QStringList boxes() const { return const_cast<MainMenusTest*>(this)->ui().Shown(); }
    // Builds the expected line with the service's own LogLine, writing buttons and answer as
    // decimal numbers, so expected and shown lines match exactly.
    static QString Box(const QString& title, const QString& text, int buttons, int answer)
    {
        return ScriptedUiService::LogLine(title, text, QString::number(buttons), QString::number(answer));
    }
    // Reads the whole BlackBox.log from the log folder. When the file cannot be opened it returns
    // an empty string, so a contains() check fails instead of stopping the test.
    static QString BlackBox()
    {
        QFile log(blackbox::GetLogFolder() + "/BlackBox.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Member ids that FailingEngine makes throw; it is read live through the wrapper's reference.
    QSet<int> failing;
    // Set when the window creates its data pane control.
    RecordingViewer* viewer = nullptr;
};

// Every item of the menu bar, in order: "name|caption|shortcut" with
// "|hidden" for the items not shown when the window loads.
QStringList MenuRows(frmMain& window)
{
    // Each top menu gives "objectName|title|", followed by one row per action in menu order. A
    // separator's caption is written as "-", as in "mnuFileBar3|-|". A shortcut is written as its
    // portable text, as in "Ctrl+N", and "|hidden" is added when the action's own visible flag is
    // off.
    QStringList rows;
    for (QAction* title : window.menuBar()->actions()) {
        QMenu* menu = title->menu();
        rows << menu->objectName() + "|" + menu->title() + "|";
        for (QAction* a : menu->actions()) {
            QString row = a->objectName() + "|" + (a->isSeparator() ? QStringLiteral("-") : a->text()) + "|"
                + a->shortcut().toString();
            if (!a->isVisible())
                row += "|hidden";
            rows << row;
        }
    }
    return rows;
}

// A window built on a bare station shows every item as constructed; the loaded window renames the
// Help items for the OEM title and hides the task items.
TEST_F(MainMenusTest, TheMenuTreeHasEveryItemInOrderWithItsCaptionShortcutAndVisibility)
{
    QStringList expected = {
        "mnuFile|&File|",
        "mnuFileConfigure|&Configure...|Ctrl+N",
        "mnuFileBar3|-|",
        "OpenDataPattern|&Open Data Pattern...|Ctrl+O",
        "SaveDataPattern|&Save Data Pattern|",
        "SaveDataPatternAs|S&ave Data Pattern As...|",
        "EditDataPattern|&Edit Data Pattern...|Ctrl+E",
        "DataPatternOptions|&Data Pattern Options...|",
        "ClearDataPattern|C&lear Data Pattern|",
        "mnuRecentFile0|-||hidden",
        "mnuRecentFile1|RecentFile1||hidden",
        "mnuRecentFile2|RecentFile2||hidden",
        "mnuRecentFile3|RecentFile3||hidden",
        "mnuRecentFile4|RecentFile4||hidden",
        "mnuRecentFile5|RecentFile5||hidden",
        "mnuFileBar2|-|",
        "mnuFileExit|E&xit|",
        "mnuDevice|&Device|",
        "mnuSelectDevice|Select &Device...|Ctrl+D",
        "mnuDeviceBar1|-|",
        "mnuDeviceInfo|Device &Info...|",
        "mnuSocketModuleInfo|Socket &Module Info...|",
        "mnuDeviceBar2|-|",
        "mnuDeviceRange|&Range...|",
        "mnuDeviceByteOrder|&Byte Order...|",
        "mnuDeviceSetsAndBanks|&Sets && Banks...|",
        "mnuDeviceTestVectors|Test &Vectors...|",
        "mnuDeviceBufferOffset|Buffer &Offset...|",
        "mnuDeviceNandOptions|&NAND Options...|",
        "mnuDeviceBar3|-|",
        "mnuTools|&Tools|",
        "mnuSelftest|Programmer Dia&gnostics|",
        "mnuDefaultConfigure|Set &Default Configuration|",
        "mnuToolsOptions|&Options...|",
        "mnuSocketModuleCounter|&Socket Module Counter...|",
        "Serialization|Se&rialization...|",
        "mnuPowerSupply|&Power Supply...|",
        "mnuFlashBIOS|&Flash BIOS...|",
        "mnuToolsSiteNumberAssignment|Site &Number Assignment...|",
        "mnuSealbook|&Sealbook|",
        "mnuEnterNewMode|&Enter|",
        "mnuSKSep1|-|",
        "mnuLoadJob|&Load Job...|Ctrl+L",
        "mnuJobSep1|-|",
        "mnuSaveJob|&Save Job|Ctrl+S",
        "mnuSaveJobAs|Save Job &As...|Ctrl+A",
        "mnuJobSep2|-|",
        "mnuSealbookConfigure|Sealbook &Configure...|",
        "mnuJobChangePassword|Change Pass&word...|",
        "mnuViewNote|View &Note...|",
        "mnuSKSep|-||hidden",
    };
    // Sixteen task items, mnuTasks0 to mnuTasks15, all captioned "&Tasks" and visible before the
    // window loads.
    for (int i = 0; i < 16; ++i)
        expected << QStringLiteral("mnuTasks%1|&Tasks|").arg(i);
    expected << "mnuJobBar3|-||hidden"
             << "mnuHelp|&Help|"
             << "mnuTarvoHelp|Tarvo &Help...|F1"
             << "mnuTechSupport|&Tech Support...|"
             << "mnuJobBar4|-|"
             << "mnuHelpAbout|&About Tarvo...|";

    {
        // The window is built on its own station without start(), so the rows show the menus
        // before any load step has run; the scope ends it before the loaded window is made.
        Station station;
        frmMain window(station);
        EXPECT_EQ(MenuRows(window), expected);
        // The quantity box beside its label, with its tip.
        ASSERT_NE(window.Label1, nullptr);
        EXPECT_EQ(window.Label1->text(), "Quantity:");
        EXPECT_EQ(window.txtNumCopies->toolTip(),
                  "This is the number of times you wish to successfully perform a "
                  "DEVICE command. The range is between 1 and 65535.");
    }

    // The OEM edition renames the two Help items as the window loads.
    appinfo::SetApplicationTitleForTests(QStringLiteral("Chiselo"));
    // The OEM title is set before start(), so the load step that renames the Help items sees it.
    ASSERT_TRUE(start());
    const QStringList loaded = MenuRows(*gMainForm);
    EXPECT_TRUE(loaded.contains("mnuTarvoHelp|Chiselo &Help...|F1"));
    EXPECT_TRUE(loaded.contains("mnuHelpAbout|&About Chiselo...|"));
    // Once loaded the task items are hidden.
    EXPECT_TRUE(loaded.contains("mnuTasks0|&Tasks||hidden"));
}

// The dialog is cancelled in both cases, so nothing is reselected. The novice flag is still sent:
// with novice mode on, handler type 0 sends -1 and handler type 1 sends 0.
TEST_F(MainMenusTest, ConfigureWithoutAModelChangeSelectsNothingAndStillSendsTheNoviceFlag)
{
    ASSERT_TRUE(start());
    struct Case
    {
        qint32 handlerType;
        const char* novice;
    };
    for (const Case c : {Case{0, "-1"}, Case{1, "0"}}) {
        SCOPED_TRACE(c.handlerType);
        data().udtHandlerType = c.handlerType;
        data().bNoviceMode = true;
        engine.calls.clear();
        // The modal handler stands in for the operator: it checks which dialog opened, cancels it
        // and returns the rejected result to the window.
        ui().OnModal([](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), "frmConfigure");
            dialog->reject();
            return dialog->result();
        });
        gMainForm->mnuFileConfigure->trigger();
        EXPECT_EQ(engine.Calls({RunOption60}), QStringList{QStringLiteral("RunOption60=") + c.novice});
        EXPECT_TRUE(engine.Calls({DeviceName, SelectDeviceByName}).isEmpty());
    }
}

// Configure's OK with another programmer model, the device selected before
// as given: the device is selected again, or the STAPL file must be loaded
// again, or a device the new model does not run is dropped with the default
// configuration.
TEST_F(MainMenusTest, AModelChangeSelectsTheDeviceAgain)
{
    // Each case selects its device, then Configure moves the model combo one place on and confirms
    // it. The case's boxes, status line and whether the default configuration runs must then
    // match.
    ASSERT_TRUE(start());
    struct Case
    {
        const char* device;
        QStringList boxes;
        QString statusLine;
        bool defaultConfiguration;
        // The gang flash case starts from model 12, so the model after it is one that cannot run
        // the device.
        qint32 model = 0; // the model to start from; 0: as it is
    };
    const Case cases[] = {
        {"AM27C512",
         {},
         "\"AM27C512\" device configuration settings may have been changed.  Please review the settings.",
         false},
        {"STAPL ISP Device",
         {Box("Tarvo",
              "A new programmer model has been selected. As a result it will be necessary for you to reload the "
              "STAPL file. All existing settings will be cleared.",
              vb::vbExclamation, vb::vbOK)},
         "",
         true},
        // The gang flash runs on the last gang model only; the next model
        // does not run it.
        {"NV29GL128-G",
         {Box("Tarvo",
              "Device \"NV29GL128-G\" could not be selected for this programmer model.\r\nAll device related "
              "settings will be cleared. Please select a device.",
              vb::vbExclamation, vb::vbOK)},
         "",
         true,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Switches to the case's starting model before the device is selected, so that the
        // selection is made on that model.
        if (c.model != 0)
            gMainForm->QXProgrammer.SelectProgrammerModel(c.model);
        ASSERT_TRUE(operationWindow().SelectDevice(QString::fromLatin1(c.device)));
        // Recorded so the test can check that Configure really changed the model.
        const qint32 before = gMainForm->QXProgrammer.ProgrammerModelIndex();
        engine.calls.clear();
        // Only the lines shown after this point belong to this case.
        const qsizetype shownBefore = boxes().size();
        ui().OnModal([](QDialog* dialog) {
            auto* configure = static_cast<frmConfigure*>(dialog);
            QComboBox* models = configure->cboProgrammerModel;
            // The next model, wrapping to the first at the end of the list: with 5 models, index 4
            // becomes 0.
            models->setCurrentIndex((models->currentIndex() + 1) % models->count());
            configure->btnOK_Click();
            return dialog->result();
        });
        // Answers are queued before the trigger, one OK for each box the case expects.
        for (qsizetype i = 0; i < c.boxes.size(); ++i)
            ui().Answer(vb::vbOK);
        gMainForm->mnuFileConfigure->trigger();

        EXPECT_NE(gMainForm->QXProgrammer.ProgrammerModelIndex(), before);
        // Exactly one modal line, for Configure itself; the rest of the lines must be the case's
        // message boxes.
        EXPECT_EQ(boxes().mid(shownBefore).filter("\tModal\t").size(), 1);
        QStringList shown = boxes().mid(shownBefore);
        // Drops the dialog lines so that only message boxes are compared.
        shown.erase(
            std::remove_if(shown.begin(), shown.end(), [](const QString& l) { return l.contains("\tModal\t"); }),
            shown.end());
        EXPECT_EQ(shown, c.boxes);
        // When the device cannot stay, the default configuration refreshes the engine with zeros
        // and empties the buffer. Otherwise the device is selected once again by name and no
        // refresh is made.
        if (c.defaultConfiguration) {
            EXPECT_EQ(engine.Calls({RefreshState202}), QStringList{"RefreshState202(0, 0, 0)"});
            EXPECT_TRUE(data().blnBufferEmpty);
        } else {
            EXPECT_EQ(engine.Calls({SelectDeviceByName}).size(), 1);
            EXPECT_TRUE(engine.Calls({RefreshState202}).isEmpty());
        }
        if (!c.statusLine.isEmpty()) {
            EXPECT_TRUE(statusLines().contains(c.statusLine)) << statusLines().join('\n').toStdString();
        }
    }
}

TEST_F(MainMenusTest, DefaultConfigurationAsksFirstAndRunsItsStepsInOrder)
{
    ASSERT_TRUE(start());
    // The button code is the sum of the OK/Cancel and question flags, as the window passes it to
    // the box.
    const int buttons = vb::vbOKCancel + vb::vbQuestion;
    const QString question = "The default configuration will be set!";

    // Cancel at the question: no refresh and no menu call reach the engine.
    ui().Answer(vb::vbCancel);
    engine.calls.clear();
    gMainForm->mnuDefaultConfigure->trigger();
    EXPECT_EQ(boxes().last(), Box("Default Configuration", question, buttons, vb::vbCancel));
    EXPECT_TRUE(engine.Calls({RefreshState202, MenuCall316}).isEmpty());

    ui().Answer(vb::vbOK);
    gMainForm->mnuDefaultConfigure->trigger();
    EXPECT_EQ(boxes().last(), Box("Default Configuration", question, buttons, vb::vbOK));
    // After OK the steps reach the engine in this order: refresh with zeros, data file value,
    // operator mode flag, menu call.
    EXPECT_EQ(engine.Calls({RefreshState202, DataFileValue313, OperatorModeFlag, MenuCall316}),
              (QStringList{"RefreshState202(0, 0, 0)", "DataFileValue313()", "OperatorModeFlag", "MenuCall316()"}));
    EXPECT_TRUE(statusLines().contains("Set the default configure..."));
    // Both message switches must be on again once the steps end.
    EXPECT_TRUE(gMainForm->bWarningMessagesEnabled);
    EXPECT_TRUE(gMainForm->bStatusMessagesEnabled);
}

TEST_F(MainMenusTest, AFailingRefreshIsReportedAndBothSwitchesComeBack)
{
    ASSERT_TRUE(start());
    // Inserted after start(), so the load runs normally and only the menu's refresh fails.
    failing.insert(RefreshState202);
    // Answers are used in the order the boxes appear: the question first, then the error.
    ui().Answer(vb::vbOK); // the question
    ui().Answer(vb::vbOK); // the error
    engine.calls.clear();
    gMainForm->mnuDefaultConfigure->trigger();

    EXPECT_EQ(boxes().last(), Box("Error", "The programmer did not answer.", vb::vbCritical, vb::vbOK));
    EXPECT_TRUE(gMainForm->bWarningMessagesEnabled);
    EXPECT_TRUE(gMainForm->bStatusMessagesEnabled);
    // The failure stops the steps before the menu call.
    EXPECT_TRUE(engine.Calls({MenuCall316}).isEmpty());
    // Besides the error box, the failure is written to the black box log with the engine's
    // message.
    EXPECT_TRUE(BlackBox().contains("Set Default Configuration failed: The programmer did not answer."));
}

// The load refreshes the engine with its error messages off: they come back
// on however the refresh ends.
TEST_F(MainMenusTest, AFailingRefreshAtLoadGivesTheEngineItsErrorMessagesBack)
{
    // Set before start(), so the window finds the engine's error messages on when it loads.
    engine.answers[ShowErrorMessages] = VbBool(true); // the engine reports its errors
    // Inserted before start(), so the refresh during the load throws.
    failing.insert(RefreshState202);
    ASSERT_TRUE(start());
    const QStringList calls = engine.Calls({ShowErrorMessages, RefreshState202});
    // The failing refresh is recorded in the property-read form, so it is found by its bracketed
    // line.
    const qsizetype refresh = calls.indexOf("RefreshState202[0, 0, 0]");
    // There must be at least two lines before the refresh: the read of the flag and the put that
    // turns it off.
    ASSERT_GE(refresh, 2) << calls.join('\n').toStdString();
    // Read, off, refresh, then back on as -1, even though the refresh threw.
    EXPECT_EQ(
        calls.mid(refresh - 2, 4),
        (QStringList{"ShowErrorMessages", "ShowErrorMessages=0", "RefreshState202[0, 0, 0]", "ShowErrorMessages=-1"}))
        << calls.join('\n').toStdString();
}

// The answer of 1 to SelectDeviceByName is taken as a refused selection. Both items map programmer
// type 12 to one diagnostics device and types 22, 23 and 24 to the other.
TEST_F(MainMenusTest, DiagnosticsSelectTheDeviceOfTheModelAndRunNothingWhenItIsRefused)
{
    ASSERT_TRUE(start());
    // The engine refuses the selection: nothing runs, and the operator reads why.
    engine.answers[SelectDeviceByName] = qint32(1);
    struct Case
    {
        qint32 pgmrType;
        const char* device;
    };
    for (QAction* item : {gMainForm->mnuSelftest, gMainForm->mnuFlashBIOS}) {
        for (const Case c : {Case{12, "Corvane Diagnostics"}, Case{22, "Vexal Diagnostics"},
                             Case{23, "Vexal Diagnostics"}, Case{24, "Vexal Diagnostics"}}) {
            SCOPED_TRACE((item->objectName() + " " + QString::number(c.pgmrType)).toStdString());
            data().udtPgmrType = c.pgmrType;
            engine.calls.clear();
            item->trigger();
            const QStringList selected = engine.Calls({SelectDeviceByName});
            ASSERT_EQ(selected.size(), 1);
            // The device name is the first argument of the selection call.
            EXPECT_TRUE(selected.first().startsWith(QStringLiteral("SelectDeviceByName(") + c.device + ","));
            EXPECT_TRUE(engine.Calls({PrepareRun, RunOperation}).isEmpty());
            EXPECT_EQ(statusLines().last(),
                      QStringLiteral("The diagnostics did not run: the device \"") + c.device
                          + "\" could not be selected.");
            // A refused Flash BIOS leaves the flash run flag off.
            EXPECT_FALSE(gbFlashBiosRun);
        }
    }
}

TEST_F(MainMenusTest, FlashBiosRunsOnTheDiagnosticsDeviceAndEndsTheFlashRun)
{
    ASSERT_TRUE(start());
    // Type 12 maps Flash BIOS to the "Corvane Diagnostics" device.
    data().udtPgmrType = 12;
    engine.calls.clear();
    gMainForm->mnuFlashBIOS->trigger();
    EXPECT_EQ(gMainForm->QXProgrammer.DeviceName(), "Corvane Diagnostics");
    EXPECT_FALSE(engine.Calls({RunOperation}).isEmpty());
    // The flag is off again once the flash run has ended.
    EXPECT_FALSE(gbFlashBiosRun);
}

// In operator mode the job cannot be changed: the diagnostics, which would
// put their own device in place of the job's, are refused with a box and
// nothing is selected or run.
TEST_F(MainMenusTest, DiagnosticsAreRefusedInOperatorModeAndTheJobKeepsItsDevice)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(operationWindow().SelectDevice(QStringLiteral("AM27C512")));
    // Operator mode on. Each item must answer with one box and touch neither the engine nor the
    // job's device.
    gMainForm->SetSKMode(true);
    for (QAction* item : {gMainForm->mnuSelftest, gMainForm->mnuFlashBIOS}) {
        SCOPED_TRACE(item->objectName().toStdString());
        engine.calls.clear();
        const qsizetype shownBefore = boxes().size();
        // One OK queued for the refusal box.
        ui().Answer(vb::vbOK);
        item->trigger();
        const QString command = item == gMainForm->mnuSelftest ? "Programmer Diagnostics" : "Flash BIOS";
        EXPECT_EQ(boxes().mid(shownBefore),
                  QStringList{
                      Box("Operator Mode",
                          command
                              + " selects a diagnostics device in place of the job's device and data pattern. The job "
                                "cannot be changed in operator mode: enter supervisor mode to run it.",
                          vb::vbExclamation, vb::vbOK)});
        EXPECT_TRUE(engine.Calls({SelectDeviceByName, PrepareRun, RunOperation}).isEmpty());
        EXPECT_EQ(gMainForm->QXProgrammer.DeviceName(), "AM27C512");
        EXPECT_FALSE(gbFlashBiosRun);
    }
    // Operator mode off again, so later tests start in supervisor mode.
    gMainForm->SetSKMode(false);
}

// The operation window fills the main window and its own title bar is never
// seen: the main window's title carries its caption, the operator mode
// included, also when a model change in Configure brings the engine's
// operator mode back.
TEST_F(MainMenusTest, TheTitleCarriesTheOperationWindowsCaptionAndTheOperatorMode)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(operationWindow().SelectDevice(QStringLiteral("AM27C512")));
    // The window's own part: the app name, two spaces, version and date, then three spaces.
    const QString own = "Tarvo  " + GetVersionNDate(gMainForm->QXProgrammer) + "   ";
    gMainForm->SetSKMode(false);
    const QString supervisorCaption = gMainForm->frmP->windowTitle();
    ASSERT_FALSE(supervisorCaption.isEmpty());
    EXPECT_FALSE(supervisorCaption.contains("<Operator Mode>"));
    // The window title is its own part, " - [", the operation window's caption and "]".
    EXPECT_EQ(gMainForm->windowTitle(), own + " - [" + supervisorCaption + "]");

    // Operator mode adds "  <Operator Mode>" inside the brackets; supervisor mode takes it out
    // again.
    gMainForm->SetSKMode(true);
    EXPECT_EQ(gMainForm->windowTitle(), own + " - [" + supervisorCaption + "  <Operator Mode>]");
    gMainForm->SetSKMode(false);
    EXPECT_EQ(gMainForm->windowTitle(), own + " - [" + supervisorCaption + "]");

    // A supervisor changes the model; the engine's configuration value
    // changes with it and its Sealbook setting asks for operator mode.
    engine.answers[SealbookSetting211] = VbBool(true);
    ui().OnModal([this](QDialog* dialog) {
        auto* configure = static_cast<frmConfigure*>(dialog);
        QComboBox* models = configure->cboProgrammerModel;
        models->setCurrentIndex((models->currentIndex() + 1) % models->count());
        // Set inside the dialog, after the combo has changed and before OK, so the engine gives
        // the new value only once the model changes.
        engine.answers[ModelValue315] = qint32(0x5A5A);
        configure->btnOK_Click();
        return dialog->result();
    });
    gMainForm->mnuFileConfigure->trigger();
    // Both answers are removed so that later reads get the script's usual values.
    engine.answers.remove(ModelValue315);
    engine.answers.remove(SealbookSetting211);
    EXPECT_TRUE(data().bStartInOperatorMode);
    // The mode item offering supervisor mode shows the window is now in operator mode.
    EXPECT_EQ(gMainForm->mnuEnterNewMode->text(), "&Enter Supervisor Mode");
    EXPECT_TRUE(gMainForm->windowTitle().startsWith(own + " - ["));
    EXPECT_TRUE(gMainForm->windowTitle().endsWith("  <Operator Mode>]")) << gMainForm->windowTitle().toStdString();
    gMainForm->SetSKMode(false);
}

TEST_F(MainMenusTest, EngineDialogsOpenAndTheirErrorsAreReportedButThePowerSupplysIsOnlyLogged)
{
    ASSERT_TRUE(start());
    struct Case
    {
        QAction* item;
        int member;
        bool reported;
    };
    const Case cases[] = {
        {gMainForm->mnuDeviceInfo, ShowDeviceInfo, true},
        {gMainForm->mnuDeviceNandOptions, ShowNandOptions, true},
        {gMainForm->mnuSocketModuleInfo, ShowSocketModuleInfo, true},
        {gMainForm->mnuSocketModuleCounter, ShowSocketModuleCounter, true},
        {gMainForm->mnuToolsSiteNumberAssignment, ShowSiteNumberAssignment, true},
        {gMainForm->mnuPowerSupply, ShowPowerSupplyDialog, false},
    };
    // The message boxes shown, without the engine's own dialogs.
    const auto messageBoxes = [this] {
        QStringList shown = boxes();
        shown.removeIf([](const QString& line) { return line.contains(QStringLiteral("\tModal\t")); });
        return shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        engine.calls.clear();
        // Replaced for each case, so only this case's member throws.
        failing = {c.member};
        // Answers the engine's dialog line first; the OK that follows answers the error box, and
        // is queued only where an error box is expected.
        ui().Answer(2); // the engine's dialog, closed
        if (c.reported)
            ui().Answer(vb::vbOK);
        const qsizetype shownBefore = messageBoxes().size();
        // Forced on, because the rules enable the site number item on USB programmers only.
        c.item->setEnabled(true); // site numbers: USB programmers only
        c.item->trigger();
        // The throwing member is still recorded once, by FailingEngine.
        EXPECT_EQ(engine.Calls({c.member}).size(), 1);
        // Power Supply's failure adds no box.
        EXPECT_EQ(messageBoxes().size() - shownBefore, c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(messageBoxes().last(), Box("Error", "The programmer did not answer.", vb::vbCritical, vb::vbOK));
        }
    }
    // Its failure goes to the black box log, marked as ignored.
    EXPECT_TRUE(BlackBox().contains("Power Supply failed (ignored): The programmer did not answer."));
}

TEST_F(MainMenusTest, TheDeviceMenuShowsWhatTheSelectedDeviceSupports)
{
    ASSERT_TRUE(start());
    // S sets and banks, R range, B byte order, T test vectors, O buffer
    // offset, N NAND options.
    struct Case
    {
        const char* device;
        const char* shown;
    };
    const Case cases[] = {
        {"AM27C512", "RO"}, {"NV29F040", "RO"},    {"NV29LV160B", "SRBO"}, {"NV30F1G08", "SRN"},     {"KS24C256", "RO"},
        {"KS25Q128", "RO"}, {"SL18F4550", "RBTO"}, {"KX2103-SEC", "T"},    {"KS85T", "R"},           {"KS85T-FT", ""},
        {"GAL22V10", "T"},  {"AX3P030", "T"},      {"LT74HC245", "T"},     {"STAPL ISP Device", ""}, {"VX-SEC32", "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // This one's custom action has more options than the window's rows.
        if (QLatin1String(c.device) == QLatin1String("KS85T-FT"))
            ui().Answer(vb::vbOK);
        ASSERT_TRUE(operationWindow().SelectDevice(QString::fromLatin1(c.device)));
        // Applies the menu rules again for the newly selected device.
        gMainForm->SetButtonMenuLogic();
        const std::pair<char, QAction*> items[] = {
            {'S', gMainForm->mnuDeviceSetsAndBanks}, {'R', gMainForm->mnuDeviceRange},
            {'B', gMainForm->mnuDeviceByteOrder},    {'T', gMainForm->mnuDeviceTestVectors},
            {'O', gMainForm->mnuDeviceBufferOffset}, {'N', gMainForm->mnuDeviceNandOptions},
        };
        QString shown;
        // Letters are added in the fixed order S R B T O N, so NV29LV160B, with sets and banks,
        // range, byte order and buffer offset visible, gives "SRBO".
        for (const auto& [letter, item] : items) {
            if (item->isVisible())
                shown += QLatin1Char(letter);
        }
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }

    // Site numbers are assigned on a USB programmer only; during a run the
    // rules leave the device items alone.
    for (const bool usb : {true, false}) {
        // The site number item is enabled exactly when the engine answers true for a USB
        // programmer.
        engine.answers[IsUsbProgrammer] = VbBool(usb);
        gMainForm->SetButtonMenuLogic();
        EXPECT_EQ(gMainForm->mnuToolsSiteNumberAssignment->isEnabled(), usb);
    }
    // During a run the rules query neither device support nor USB, and the Sealbook separator
    // stays hidden and disabled.
    data().blnInAction = true;
    engine.calls.clear();
    gMainForm->SetButtonMenuLogic();
    data().blnInAction = false;
    EXPECT_TRUE(engine.Calls({DeviceSupportsRange, IsUsbProgrammer}).isEmpty());
    EXPECT_FALSE(gMainForm->mnuSKSep->isVisible());
    EXPECT_FALSE(gMainForm->mnuSKSep->isEnabled());
}

TEST_F(MainMenusTest, TheQuantityBoxFollowsWhatTheOperatorTypes)
{
    ASSERT_TRUE(start());
    // The box checks each change as it is typed, so each key click is a separate edit.
    QLineEdit* box = gMainForm->txtNumCopies;
    struct Case
    {
        const char* typed;
        const char* shown;
        qint32 copies;
        bool rangeBox;
        const char* logged; // "" : nothing logged
    };
    // A value of 0 is raised to 1 and one above 65535 is cut to 65535, each with a range box. For
    // "12a", "1" and "2" are taken and "a" is dropped and logged with the whole input. For "x" the
    // box shows 12, the value the case before left, with no log line.
    const Case cases[] = {
        {"0", "1", 1, true, "Tarvo Main:  Quantity outside of range. Quantity = 0"},
        {"70000", "65535", 65535, true, "Tarvo Main:  Quantity outside of range. Quantity = 70000"},
        {"12a", "12", 12, false, "Tarvo Main:  Illegal input for Quantity, non-numeric ignored.  Input = '12a'"},
        {"x", "12", 12, false, ""},
        {"250", "250", 250, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared between cases, so each one types into an empty box.
        box->clear();
        if (c.rangeBox)
            ui().Answer(vb::vbOK);
        const qsizetype shownBefore = boxes().size();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(gMainForm->lngNumCopies, c.copies);
        // The cursor stays at the end, even after the box corrects the text.
        EXPECT_EQ(box->cursorPosition(), box->text().size());
        if (c.rangeBox) {
            EXPECT_EQ(boxes().mid(shownBefore),
                      QStringList{Box("Quantity Number Error", "The quantity number should be between 1 and 65535.",
                                      vb::vbCritical, vb::vbOK)});
        } else {
            EXPECT_EQ(boxes().size(), shownBefore);
        }
        // An empty logged text means nothing is checked in the log.
        if (*c.logged) {
            EXPECT_TRUE(BlackBox().contains(QString::fromLatin1(c.logged)));
        }
    }

    // With an automatic handler a larger quantity is accepted and the handler
    // takes it.
    data().udtHandlerType = 1;
    box->clear();
    QTest::keyClicks(box, "70000");
    EXPECT_EQ(box->text(), "70000");
    EXPECT_EQ(gMainForm->lngNumCopies, 70000);
    EXPECT_EQ(gMainForm->QXH950AutoHandler.Quantity(), 70000);
    // Handler type 0 again, so later tests are not affected.
    data().udtHandlerType = 0;
}

TEST_F(MainMenusTest, TheViewerShowsTheBufferAndItsSettingsComeBack)
{
    ASSERT_TRUE(start());
    ASSERT_NE(viewer, nullptr);
    struct Case
    {
        const char* name;
        bool fuses;
        qint32 bufferSize, deviceSize;
        const char* virgin;
        qint32 radix;
        bool hexAfter;
        double fuseCountAfter;
        QStringList viewerCalls;
        QStringList engineWrites;
        qint32 radixAfter;
    };
    // The byte case sends no fuse count, sends DataSize from the buffer size 65536 and FillByte
    // 255 from the default byte, and radix 0 sends HexDisplay=0. Once the operator switches hex
    // on, the window writes DisplayRadix=1 and keeps radix 1. In the fuse cases FuseCount is the
    // larger of buffer and device size: 100 and 300 give 300, 500 and 300 give 500. The operator's
    // fuse count goes back to the engine as JobFlag72.
    const Case cases[] = {
        {"bytes, hexadecimal switched on",
         false,
         65536,
         65536,
         "0xFF",
         0,
         true,
         0,
         {"FuseMode=0", "DataSize=65536", "FillByte=255", "ViewerSetting6=0", "HexDisplay=0", "SetBlankBitValue(1)",
          "ShowEditor()"},
         {"SealbookPutFlag58=0", "BufferSize=65536", "DisplayRadix=1"},
         1},
        {"fuses below the device size",
         true,
         100,
         300,
         "1,0",
         1,
         false,
         350,
         {"FuseMode=-1", "DataSize=100", "FuseCount=300", "FillByte=255", "ViewerSetting6=0", "HexDisplay=-1",
          "SetBlankBitValue(0)", "ShowEditor()"},
         {"SealbookPutFlag58=0", "BufferSize=100", "JobFlag72=350", "DisplayRadix=0"},
         0},
        {"fuses above the device size",
         true,
         500,
         300,
         "",
         0,
         false,
         500,
         {"FuseMode=-1", "DataSize=500", "FuseCount=500", "FillByte=255", "ViewerSetting6=0", "HexDisplay=0",
          "SetBlankBitValue(1)", "ShowEditor()"},
         {"SealbookPutFlag58=0", "BufferSize=500", "JobFlag72=500", "DisplayRadix=0"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.answers[SizeInFuses] = VbBool(c.fuses);
        engine.answers[BufferSize] = c.bufferSize;
        engine.answers[DeviceSize] = c.deviceSize;
        engine.answers[DefaultBufferByte] = qint32(255);
        engine.answers[DeviceConfigValue] = QString::fromLatin1(c.virgin);
        data().udtRadix = c.radix;
        viewer->calls.clear();
        // Runs while the editor is open: the operator's hex choice, and for fuses a new fuse
        // count, become what the window reads back afterwards.
        viewer->whileOpen = [&c](RecordingViewer& v) {
            v.values[DataPaneId::HexDisplay] = c.hexAfter;
            if (c.fuses)
                v.values[DataPaneId::FuseCount] = c.fuseCountAfter;
        };
        engine.calls.clear();
        gMainForm->ViewBuffer_Click();
        EXPECT_EQ(viewer->calls, c.viewerCalls);
        QStringList writes;
        // Reads are recorded too, so only the lines containing '=', the puts, are kept.
        for (const QString& call : engine.Calls({SealbookPutFlag58, BufferSize, JobFlag72, DisplayRadix}))
            if (call.contains('='))
                writes << call;
        EXPECT_EQ(writes, c.engineWrites);
        EXPECT_EQ(data().udtRadix, c.radixAfter);
    }
    // No wait cursor is left set once the viewer has closed.
    EXPECT_FALSE(QApplication::overrideCursor());
}

// An entry opens its file and redraws the list; one that opens nothing
// leaves the menu as it was.
TEST_F(MainMenusTest, RecentFileEntriesPastTheListOrWithoutAFirstFileOpenNothing)
{
    ASSERT_TRUE(start());
    const QString app = appinfo::App();
    // Two saved entries, in the settings for entries 1 and 2.
    SaveSettingValue(app, "Recent Files", "RecentFile1", "/data/a.hex");
    SaveSettingValue(app, "Recent Files", "RecentFile2", "/data/b.hex");
    QAction* first = gMainForm->mnuRecentFile[1];
    // Index 0 is the separator item, 3 and 5 name no saved file, and 6 is past mnuRecentFile5; in
    // none of them is the first item redrawn.
    for (const int index : {0, 3, 5, 6}) {
        SCOPED_TRACE(index);
        // A marker caption that a redraw of the list would replace.
        first->setText("untouched");
        gMainForm->mnuRecentFile_Click(index);
        EXPECT_EQ(first->text(), "untouched");
    }
    // With the first entry empty, index 2 opens nothing, even though its own file is saved.
    SaveSettingValue(app, "Recent Files", "RecentFile1", "");
    gMainForm->mnuRecentFile_Click(2);
    EXPECT_EQ(first->text(), "untouched");
    // No box is shown for any of these entries.
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(MainMenusTest, WindowItemsOpenTheirWindowsModally)
{
    ASSERT_TRUE(start());
    // A device with every option the Device menu offers a dialog for.
    ASSERT_TRUE(operationWindow().SelectDevice("NV29LV160B"));
    // Test vectors are made available too, so every Device item has its dialog to open.
    engine.answers[DeviceSupportsTestVectors] = VbBool(true);
    struct Case
    {
        QAction* item;
        const char* window;
        bool overMainWindow; // owned by the main window, so modal over it
    };
    const Case cases[] = {
        {gMainForm->mnuDeviceRange, "frmDeviceRange", false},
        {gMainForm->mnuDeviceByteOrder, "frmByteOrder", false},
        {gMainForm->mnuDeviceSetsAndBanks, "frmDeviceArray", false},
        {gMainForm->mnuDeviceTestVectors, "frmDeviceVector", false},
        {gMainForm->mnuDeviceBufferOffset, "frmDeviceBufferSettings", false},
        {gMainForm->mnuTechSupport, "frmTechSupport", true},
        {gMainForm->mnuHelpAbout, "frmAbout", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QString opened;
        QWidget* owner = nullptr;
        ui().OnModal([&](QDialog* dialog) {
            opened = dialog->objectName();
            owner = dialog->parentWidget();
            dialog->reject();
            return dialog->result();
        });
        // Forced on, so the rules cannot keep an item from opening its window.
        c.item->setEnabled(true);
        c.item->trigger();
        EXPECT_EQ(opened, c.window);
        // Only Tech Support and About are checked for being owned by the main window.
        if (c.overMainWindow) {
            EXPECT_EQ(owner, gMainForm);
        }
    }
    // Closed, About and Tech Support are unloaded: the next opening loads them afresh.
    EXPECT_FALSE(frmAbout::IsLoaded());
    EXPECT_FALSE(frmTechSupport::IsLoaded());
    // The Device menu's dialogs all go through the one hidden options window.
    EXPECT_NE(gMainForm->frmDeviceConfigureDlg, nullptr);
    EXPECT_FALSE(gMainForm->frmDeviceConfigureDlg->isVisible());
}

TEST_F(MainMenusTest, SerializationOpensWhenTheDeviceAndDataPatternAllowIt)
{
    ASSERT_TRUE(start());
    const QString stapl = "The selected programmer model is non-concurrent and therefore does not support STAPL "
                          "serialization.";
    struct Case
    {
        const char* name;
        bool a, b, c, concurrent;
        qint32 r, field260;
        QStringList boxes;
        const char* option; // the option checked when the window opens; "" : no window
    };
    // With nothing supported there is neither box nor window. With only the data pattern flag
    // there is the data pattern box. A STAPL device on a non-concurrent model gives the STAPL box.
    // Otherwise the window opens, and SerializationValueAt245 and SerializationField260 decide
    // which option is checked: 0 gives None, and 3 gives Complex when the field is 1 and Simple
    // when it is 0.
    const Case cases[] = {
        {"nothing to serialize", false, false, false, false, 0, 0, {}, ""},
        {"data pattern cannot",
         false,
         true,
         false,
         false,
         0,
         0,
         {Box("Tarvo", "Serialization is not supported by the current data pattern.", vb::vbOKOnly, vb::vbOK)},
         ""},
        {"STAPL on a single-site model",
         true,
         false,
         true,
         false,
         0,
         0,
         {Box("Tarvo", stapl, vb::vbOKOnly, vb::vbOK)},
         ""},
        {"none yet", true, false, false, false, 0, 0, {}, "None"},
        {"complex", true, false, false, false, 3, 1, {}, "ComplexRadio"},
        {"simple", true, false, false, false, 3, 0, {}, "SimpleRadio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.answers[SerializationField244] = VbBool(c.a);
        engine.answers[SerializationValue303] = VbBool(c.b);
        engine.answers[DeviceSupportsStaplSerialization] = VbBool(c.c);
        engine.answers[IsConcurrentProgrammer] = VbBool(c.concurrent);
        engine.answers[SerializationValueAt245] = c.r;
        engine.answers[SerializationField260] = c.field260;
        // Stays "no window" unless a dialog opens and has one of the three options checked.
        QString checked = "no window";
        if (*c.option) {
            ui().OnModal([&checked](QDialog* dialog) {
                // Reads which option is checked at the moment the window opens, then cancels it.
                for (const char* name : {"None", "SimpleRadio", "ComplexRadio"}) {
                    auto* option = dialog->findChild<QRadioButton*>(QString::fromLatin1(name));
                    if (option && option->isChecked())
                        checked = QString::fromLatin1(name);
                }
                dialog->reject();
                return dialog->result();
            });
        }
        // One OK is queued for each expected box, before the trigger.
        for (qsizetype i = 0; i < c.boxes.size(); ++i)
            ui().Answer(vb::vbOK);
        const qsizetype shownBefore = boxes().size();
        gMainForm->Serialization->trigger();
        QStringList shown = boxes().mid(shownBefore);
        shown.erase(
            std::remove_if(shown.begin(), shown.end(), [](const QString& l) { return l.contains("\tModal\t"); }),
            shown.end());
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(checked, *c.option ? QString::fromLatin1(c.option) : QStringLiteral("no window"));
    }
    // The STAPL refusal is also written to the black box log.
    EXPECT_TRUE(BlackBox().contains(stapl));
}

TEST_F(MainMenusTest, ToolsOptionsTakeTheEnginesSettingsOnlyWhenItsDialogWasConfirmed)
{
    ASSERT_TRUE(start());
    // The engine's settings are set opposite to the presets below, so a change shows whether they
    // were taken.
    engine.answers[ToolsOption66] = VbBool(false);
    engine.answers[ToolsOption68] = VbBool(true);
    engine.answers[ToolsOption278] = qint16(2);
    engine.answers[ToolsOption327] = VbBool(true);
    for (const qint32 answer : {0, 1}) {
        SCOPED_TRACE(answer);
        data().bBeepOn = true;
        data().bElapsedTime = data().bMatchChipPinAndSocket = data().bMemoryIntegrityCheck = false;
        // The answer to ToolsOption1013 gives the dialog's outcome: with 1 the four flags take the
        // engine's settings and flip from their presets, while with 0 they keep them.
        engine.answers[ToolsOption1013] = answer;
        gMainForm->mnuToolsOptions->trigger();
        const bool taken = answer == 1;
        EXPECT_EQ(data().bBeepOn, !taken);
        EXPECT_EQ(data().bElapsedTime, taken);
        EXPECT_EQ(data().bMatchChipPinAndSocket, taken);
        EXPECT_EQ(data().bMemoryIntegrityCheck, taken);
    }
}

// --- help ---

// Takes the file URLs the station asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // File URLs in the order the station asked for them.
    QList<QUrl> opened;
public slots:
    // The slot's name must match the "open" given to setUrlHandler, since QDesktopServices calls
    // it by that name.
    void open(const QUrl& url) { opened << url; }
};

TEST_F(MainMenusTest, HelpOpensTheTopicsPageInTheFolderBesideTheProgram)
{
    ASSERT_TRUE(start());
    UrlCatcher catcher;
    // File URLs go to the catcher instead of the desktop.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // Removes the handler however the test ends, including at a failed assertion.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });

    struct Case
    {
        bool oem;
        QString topic;
        QString page; // relative to the program's folder
        bool logged;  // the refused topic is logged
    };
    // An empty topic opens the edition's first page: the Tarvo topics page, or the OEM edition's
    // page in its own folder. A topic containing "..", or a web address, is refused and logged,
    // and the first page opens instead.
    const Case cases[] = {
        {false, "", "TarvoHelp/Tarvo/First_Topic.htm", false},
        {false, "Tarvo/Menus.htm", "TarvoHelp/Tarvo/Menus.htm", false},
        {false, "Tarvo/First_Topic.htm#environment", "TarvoHelp/Tarvo/First_Topic.htm#environment", false},
        {true, "", "marbrixII_win/About_Marbrix_II.htm", false},
        {false, "..", "TarvoHelp/Tarvo/First_Topic.htm", true},
        {true, "../TarvoHelp/Tarvo/Menus.htm", "marbrixII_win/About_Marbrix_II.htm", true},
        {false, "http://example.com/", "TarvoHelp/Tarvo/First_Topic.htm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic.toStdString());
        // The edition flag decides which help folder is used.
        gbChiseloEdition = c.oem;
        catcher.opened.clear();
        gMainForm->LaunchHelp(c.topic);
        // The expected URL is the program folder joined with the page, cleaned, with its fragment
        // set again: "TarvoHelp/Tarvo/First_Topic.htm#environment" gives the local file
        // First_Topic.htm with fragment "environment".
        QUrl expected = QUrl::fromLocalFile(QDir::cleanPath(BinDir() + "/" + c.page.section('#', 0, 0)));
        if (c.page.contains('#'))
            expected.setFragment(c.page.section('#', 1));
        EXPECT_EQ(catcher.opened, QList<QUrl>{expected});
        // The log line names the topic as given, and is written only for refused topics.
        EXPECT_EQ(BlackBox().contains("Help topic \"" + c.topic + "\" not opened"), c.logged);
    }
    // The edition flag is reset so later tests get the Tarvo help.
    gbChiseloEdition = false;
    // F1 is the menu's own item: the first topic.
    catcher.opened.clear();
    // The F1 item opens exactly one page and shows no box.
    gMainForm->mnuTarvoHelp->trigger();
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(MainMenusTest, AMissingHelpFolderIsReportedByName)
{
    ASSERT_TRUE(start());
    // An empty folder, so the help folder cannot be found there.
    const QString empty = tempPath("nohelp");
    QDir().mkpath(empty);
    const QString before = ComponentFolder();
    // The component folder is swapped for the empty one, and put back right after the call, before
    // the checks, so that a failed expectation cannot leave it changed.
    SetComponentFolder(empty);
    ui().Answer(vb::vbOK);
    gMainForm->LaunchHelp(QString());
    SetComponentFolder(before);
    // The box names the missing folder, and it is the only box shown since start.
    EXPECT_EQ(boxes(),
              QStringList{Box("SysInfo",
                              "Help cannot be displayed because the file TarvoHelp could not be found.  "
                              "Please reinstall the application.",
                              vb::vbCritical, vb::vbOK)});
}

} // namespace

#include "MainMenusTest.moc"
