// The main window's engine-event and manual-handler-event handlers, reached as
// the controls reach them: an event raised by name to the window's sink, its
// by-reference values handed back. The station runs on the simulated engine,
// with the test answering some engine members itself.
#include "MainWindowFixture.h"
#include "StationTest.h"
#include "StationWiring.h"
#include "../engine/TestEngineControl.h"

#include "automation/CJobControlImpl.h"
#include "automation/CJobMonitorImpl.h"
#include "automation/CQxProgrammerData.h"
#include "engine/SiteBoxControl.h"
#include "mainwindow/BlackBoxLog.h"
#include "operation/TabStrip.h"
#include "records/frmSKReport.h"
#include "settings/ProgrammerClass.h"
#include <QDialog>
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableWidget>
#include <QTimer>
#include <functional>

namespace {

using frmMainEventsTest = StationTest;

TEST_F(frmMainEventsTest, WarningSwitchIsHandedBackToTheEngine)
{
    // The engine is attached only for this test, with the main window as the sink its raised
    // events are delivered to.
    ASSERT_TRUE(StartApplication());
    TestEngineControl engine;
    engine.SetEventSink(gMainForm);

    // Each switch value is tried in turn. The flag starts at the opposite value, so it only ends
    // equal to the switch if the handler wrote the window's setting back into the by-reference
    // argument.
    for (const bool enabled : {false, true}) {
        gMainForm->EnablePgmrWarningMessage(enabled);
        bool flag = !enabled;
        engine.RaiseEvent.PgmrWarningMessagesEnabled(flag);
        EXPECT_EQ(flag, enabled);
    }

    // A name the engine's table does not have reaches no handler.
    gMainForm->EnablePgmrWarningMessage(false);
    // The switch is off and the argument starts True. If any handler had taken this name, it would
    // have written False, so an unchanged list shows that no handler ran.
    QVariantList args{VbBool(true)};
    gMainForm->Fire(QStringLiteral("PgmrWarningMessageEnabled"), args);
    EXPECT_EQ(args, QVariantList{VbBool(true)});
    // The sink is detached before the local engine goes out of scope.
    engine.SetEventSink(nullptr);
}

TEST_F(frmMainEventsTest, EventsBeforeTheOperationWindowExistsAreDropped)
{
    // The station is wired without being started, so its operation window is still null when the
    // events arrive.
    StationWiring station;
    ASSERT_EQ(station.main().frmP, nullptr);
    QVariantList request{QStringLiteral("as sent")};
    // A request whose handler needs the operation window returns its argument untouched: the list
    // still holds what was sent.
    station.main().Fire(QStringLiteral("RequestJobSettingText24"), request);
    EXPECT_EQ(request, QVariantList{QStringLiteral("as sent")});
    QVariantList setting{QStringLiteral("/jobs")};
    // These two calls have no expectation. The test passes when the handlers return without using
    // the missing window.
    station.main().Fire(QStringLiteral("UpdateJobSetting14"), setting);
    QVariantList none;
    station.main().Fire(QStringLiteral("DeviceConfigurationChanged"), none);
}

// The station with both controls' events raised straight into the main
// window, typed.
class BridgeTest : public MainWindowTest
{
protected:
    // Every bridge test starts a running station, so the operation window and the engine answers
    // already exist.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        // Any box the test has not prepared for reaches this handler and is reported as a failure.
        // Tests that expect a box therefore queue an answer through ui().Answer first.
        ui().SetFailureHandler([](const QString& box) { ADD_FAILURE() << "unexpected box: " << box.toStdString(); });
    }

    // The station's job and programmer settings, which most events write to or read from.
    ProgrammerClass& data() { return gMainForm->pgmrData(); }
    // The engine asks for a reload for a device: the action tabs appear.
    void selectDevice()
    {
        // A reload event for a device rebuilds the operation window. Having more than two tabs
        // shows that the device's action tabs were added.
        raise.ReloadForm("AM27C512");
        ASSERT_GT(operationWindow().tabOperation->Count(), 2);
    }
    // ui() is not const, hence the cast. The tests take differences of this count before and after
    // an event, so boxes from earlier steps do not matter.
    qsizetype boxCount() const { return const_cast<BridgeTest*>(this)->ui().Shown().size(); }
    // How many lines of the black-box log end in the text.
    static qsizetype logLines(const QString& text)
    {
        // A log that cannot be opened counts as zero lines, which fails any check that expects
        // one.
        QFile log(blackbox::GetLogFolder() + "/BlackBox.log");
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        qsizetype count = 0;
        // The log's lines are split on CRLF. Matching on the line's end lets whatever the log
        // writes before the message pass, while a different message with the same start does not
        // match.
        for (const QString& line : QString::fromUtf8(log.readAll()).split("\r\n"))
            count += line.endsWith(text) ? 1 : 0;
        return count;
    }

    // Lets the main window's timers run for a while.
    static void pump(int ms)
    {
        // Events are processed in slices of at most 10 ms until the time has passed. This lets
        // single-shot and repeating timers of the main window fire.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Both raisers send each event by name through Fire, the same entry point the controls use.
    // The argument list is passed by reference, so values the handler writes come back to the
    // typed raiser's out-parameters.
    QXPgmrEventRaisers raise{[](const QString& name, QVariantList& args) { gMainForm->Fire(name, args); }};
    // Events from the manual handler take the same route as the engine's events.
    ManualHdlEventRaisers raiseHandler{[](const QString& name, QVariantList& args) { gMainForm->Fire(name, args); }};
};

// Each UpdateJobSetting event writes one field of the job data. The matching request events then
// read those same fields back for the engine.
TEST_F(BridgeTest, JobSettingEventsWriteTheJobConfigurationAndRequestsReadItBack)
{
    // Engine writes, then the engine's requests hand the same values back.
    raise.UpdateJobSetting14("/jobs");
    // These values are chosen to differ from each other so the requests below can tell which field
    // each one returns.
    raise.UpdateJobSetting15("a.hex");
    raise.UpdateJobSetting17(0x100);
    raise.UpdateJobSetting18(0x10);
    raise.UpdateJobSetting19(0x7FFF);
    raise.UpdateJobSetting55(3);
    raise.UpdateJobSetting56(5);
    // Each flag is set False and then True, so a handler that ignored its argument would fail on
    // one of the two passes.
    for (const bool flag : {false, true}) {
        raise.UpdateJobSetting20(flag);
        EXPECT_EQ(data().bClearBeforeRead, flag);
        raise.UpdateJobSetting33(flag);
        // The radix flag is stored as a number: True gives 1 and False gives 0.
        EXPECT_EQ(data().udtRadix, flag ? 1 : 0);
        raise.UpdateJobSetting76(flag);
        EXPECT_EQ(data().blnAutoLowAddr, flag);
    }
    // Setting 55 went to the bank field and setting 56 to the position field.
    EXPECT_EQ(data().lngBankSingle, 3);
    EXPECT_EQ(data().lngPosSingle, 5);

    QString text;
    // Request 24 returns the file name that setting 15 stored, and event 25 returns the folder
    // that setting 14 stored.
    raise.RequestJobSettingText24(text);
    EXPECT_EQ(text, "a.hex");
    raise.JobSetting25(text);
    EXPECT_EQ(text, "/jobs");
    // The value starts at -1 so that each request's write can be seen.
    qint32 value = -1;
    // The requests map back as follows: 26 gives setting 18 (0x10), 27 gives setting 19 (0x7FFF)
    // and 28 gives setting 17 (0x100).
    raise.RequestJobSetting26(value);
    EXPECT_EQ(value, 0x10);
    raise.RequestJobSetting27(value);
    EXPECT_EQ(value, 0x7FFF);
    raise.RequestJobSetting28(value);
    EXPECT_EQ(value, 0x100);
    // Request 40 answers 0 in this state, which replaces the -1 left by the earlier step.
    raise.RequestValue40(value);
    EXPECT_EQ(value, 0);

    // No file name: the engine is told "<Unknown>".
    raise.UpdateJobSetting15("");
    // An empty file name is not passed on as it is; the engine receives the "<Unknown>"
    // placeholder instead.
    raise.RequestJobSettingText24(text);
    EXPECT_EQ(text, "<Unknown>");

    // The job name goes back as it is; the caption event forgets it.
    data().strJobName = "job7.qxj";
    // Event 60 returns the stored job name. After the caption event it returns an empty name.
    raise.JobSettingText60(text);
    EXPECT_EQ(text, "job7.qxj");
    raise.UpdateCaption58();
    raise.JobSettingText60(text);
    EXPECT_EQ(text, "");

    // Sealbook notes by type; other types change nothing.
    raise.JobSetting46("job note", 1);
    raise.JobSetting46("auto note", 2);
    raise.JobSetting46("ignored", 3);
    EXPECT_EQ(data().strJobNote, "job note");
    EXPECT_EQ(data().strSKAutoNote, "auto note");
    for (const auto& [type, expected] :
         {std::pair{1, QStringList{"SealbookNoteText=job note"}},
          std::pair{2, QStringList{"SealbookNoteText=auto note"}}, std::pair{3, QStringList{}}}) {
        // The sealbook type chooses which stored note the request sends to the engine. Type 3
        // sends none.
        data().skType = type;
        // The engine's call record is cleared for each type, so Calls shows only the write made by
        // this request.
        engine.calls.clear();
        raise.RequestSealbookNote();
        EXPECT_EQ(engine.Calls({QXPgmrId::SealbookNoteText}), expected) << type;
    }

    // The folder is read from the saved application setting when the request arrives, so saving
    // just before the request is enough.
    SaveSettingValue(appinfo::App(), "Application", "AutoSaveSK_Dir", "/var/sk");
    raise.RequestAutoSaveSealbookDir(text);
    EXPECT_EQ(text, "/var/sk");
}

TEST_F(BridgeTest, QuantityRequestReadsTheQuantityAsANumberAndSetQuantityGoesThroughItsRule)
{
    // Each text is set as the operator's would be, through the station's
    // rule (a number out of range is told in a box); the engine reads what
    // the box then shows.
    struct Case
    {
        // Each case gives the text as typed, whether the station's rule rejects it with a box, and
        // the number the engine then reads.
        const char* text;
        bool outOfRange;
        qint32 value;
    };
    // The number is taken from the text's start, so "7 pcs" gives 7. Halves round to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4. An empty box reads as 0. Out-of-range texts are
    // replaced: -3 by 1 and 99999999999 by 65535.
    for (const Case c : {Case{"12", false, 12}, Case{"7 pcs", false, 7}, Case{"2.5", false, 2}, Case{"3.5", false, 4},
                         Case{"", false, 0}, Case{"-3", true, 1}, Case{"99999999999", true, 65535}}) {
        // A rejected text shows a box, so an OK answer is queued before the box appears.
        if (c.outOfRange)
            ui().Answer(vb::vbOK);
        gMainForm->station().SetQuantityText(c.text);
        // After the rule has run, the box shows the text the station keeps, which may differ from
        // what was typed.
        EXPECT_EQ(gMainForm->txtNumCopies->text(), gMainForm->station().QuantityText()) << c.text;
        // The seed -99 matches no expected value, so a request that wrote nothing fails.
        qint32 value = -99;
        raise.RequestQuantity(value);
        EXPECT_EQ(value, c.value) << c.text;
    }
    // The engine's quantity is the count the next run does, and the box's.
    raise.SetQuantity(250);
    // A quantity from the engine reaches both the box's text and the count the next run uses.
    EXPECT_EQ(gMainForm->txtNumCopies->text(), "250");
    EXPECT_EQ(gMainForm->lngNumCopies, 250);
    ui().Answer(vb::vbOK);
    // A quantity of 0 is rejected with the quantity error box, and the count falls back to 1.
    raise.SetQuantity(0);
    EXPECT_EQ(gMainForm->lngNumCopies, 1);
    EXPECT_TRUE(ui().Shown().last().startsWith("Quantity Number Error")) << ui().Shown().last().toStdString();
}

TEST_F(BridgeTest, HandlerValueRequestsAnswerTheRunCountersWithoutAnAutomaticHandler)
{
    frmProgram& window = operationWindow();
    // With handler type 0 the counters come from the operation window, not from a handler.
    data().udtHandlerType = 0;
    // Distinct numbers let each request show which counter it read.
    window.lngNumPassed = 11;
    window.lngNumFailed = 4;
    window.lngNumLeft = 6;
    gMainForm->station().SetQuantityText(QStringLiteral("21"));
    struct Case
    {
        // A pointer to a raiser member lets one loop send four different requests.
        void (QXPgmrEventRaisers::*request)(qint32&);
        qint32 expected;
        const char* name;
    };
    // The mapping is: value 3 is the passed count, value 4 the failed count, value 1 the remaining
    // count, and the quantity is read from the quantity box's text, here 21.
    for (const Case c : {Case{&QXPgmrEventRaisers::RequestHandlerValue3, 11, "passed"},
                         Case{&QXPgmrEventRaisers::RequestHandlerValue4, 4, "failed"},
                         Case{&QXPgmrEventRaisers::RequestHandlerValue1, 6, "left"},
                         Case{&QXPgmrEventRaisers::RequestHandlerQuantity, 21, "quantity"}}) {
        // Each request starts from -1, which matches none of the expected values.
        qint32 value = -1;
        (raise.*c.request)(value);
        EXPECT_EQ(value, c.expected) << c.name;
    }

    // Value 2 counts the site boxes that read state 2 (idle).
    ASSERT_FALSE(window.SiteBox.empty());
    // With the single box idle the count is 1. Once the box shows passed, the count is 0.
    qint32 idle = -1;
    window.SiteBox[0]->ShowIdle();
    raise.RequestHandlerValue2(idle);
    EXPECT_EQ(idle, 1);
    window.SiteBox[0]->ShowPassed();
    raise.RequestHandlerValue2(idle);
    EXPECT_EQ(idle, 0);

    // With an automatic handler the handler answers.
    data().udtHandlerType = 1;
    // The handler is given 33, which differs from the box's 21. The answer must therefore come
    // from the handler once type 1 is set.
    gMainForm->QXH950AutoHandler.Quantity(qint32(33));
    qint32 quantity = -1;
    raise.RequestHandlerQuantity(quantity);
    EXPECT_EQ(quantity, gMainForm->QXH950AutoHandler.Quantity());
    EXPECT_NE(quantity, 21);
    // The handler type is set back to 0.
    data().udtHandlerType = 0;
}

TEST_F(BridgeTest, EngineMessagesAreLoggedAndShownByTheirSwitches)
{
    struct Case
    {
        // Each case is described by the engine's silent answer, the window's two message switches,
        // and where the message is expected to end up.
        bool silent;
        bool switchOn;
        bool boxShown;
        bool statusLine; // SysInfo only: where the box does not show
    };
    // Cases in order: a non-silent engine with the switch on shows a box; a silent engine gives a
    // status line instead; with the switch off, a status line is also given, with no box.
    for (const Case c :
         {Case{false, true, true, false}, Case{true, true, false, true}, Case{false, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "silent " << c.silent << ", switch " << c.switchOn);
        // The engine's answer to the silent-mode query is scripted, so the handler reads this
        // value.
        engine.answers[QXPgmrId::SilentMode] = VbBool(c.silent);
        gMainForm->EnablePgmrErrorMessage(c.switchOn);
        gMainForm->EnablePgmrWarningMessage(c.switchOn);

        // Only boxes shown from this point are counted.
        const qsizetype boxes = boxCount();
        if (c.boxShown)
            ui().Answer(1);
        // The text differs for each case, so the log count below finds only this case's message
        // and none from earlier cases.
        const QString error = QStringLiteral("engine error %1%2").arg(c.silent).arg(c.switchOn);
        raise.SysInfoMessage(error);
        // Shown boxes are recorded as title, tab, text; the error appears under the SysInfo title.
        EXPECT_EQ(boxCount() - boxes, c.boxShown ? 1 : 0);
        if (c.boxShown) {
            EXPECT_TRUE(ui().Shown().last().startsWith("SysInfo\t" + error));
        }
        EXPECT_EQ(statusLines().contains(error), c.statusLine);
        // Shown or a status line, the message is in the log once.
        EXPECT_EQ(logLines(error), 1);
        // The status list is cleared so the next case's checks see only its own lines.
        operationWindow().cboStatus->clear();

        if (c.boxShown)
            ui().Answer(1);
        raise.WarningMessage("low voltage");
        // The count is taken from before the error, so two boxes mean the error's box plus the
        // warning's.
        EXPECT_EQ(boxCount() - boxes, c.boxShown ? 2 : 0);
        if (c.boxShown) {
            EXPECT_TRUE(ui().Shown().last().startsWith("Warning\tlow voltage"));
        }
        // A warning never becomes a status line, even in the cases where the error did.
        EXPECT_FALSE(statusLines().contains("low voltage"));
    }
    // With the status list's updates off the message still reaches the log.
    engine.answers[QXPgmrId::SilentMode] = VbBool(true);
    // With updates off, the status list is left alone but the log still receives the message.
    operationWindow().bEnableStatusTextUpdate = false;
    raise.SysInfoMessage("engine error while reloading");
    operationWindow().bEnableStatusTextUpdate = true;
    EXPECT_FALSE(statusLines().contains("engine error while reloading"));
    EXPECT_EQ(logLines("engine error while reloading"), 1);
    // The scripted silent answer is removed, so later steps get the engine's own answer again.
    engine.answers.remove(QXPgmrId::SilentMode);
}

TEST_F(BridgeTest, OperationStatusTextNeedsBothGates)
{
    for (const bool enableEvent : {false, true}) {
        for (const bool statusOn : {false, true}) {
            // All four combinations of the window's event switch and the engine's status switch
            // are tried.
            gMainForm->bEnableEvent = enableEvent;
            raise.EnableStatusMessages(statusOn);
            // The text includes both gate values, so each combination looks for its own line.
            const QString text = QStringLiteral("status %1 %2").arg(enableEvent).arg(statusOn);
            raise.StatusTextReported(text);
            // A status line appears only when both gates are open; any other combination adds
            // nothing.
            EXPECT_EQ(statusLines().contains(text), enableEvent && statusOn) << text.toStdString();
        }
    }
    // The event switch is turned back on.
    gMainForm->bEnableEvent = true;
}

TEST_F(BridgeTest, GatedEventsAreDroppedOnceTheOperationWindowUnloaded)
{
    // With the event switch off, the gated handlers return early. No box answer is queued, so a
    // box would be reported as a failure by the handler set in SetUp.
    gMainForm->bEnableEvent = false;
    engine.answers[QXPgmrId::SilentMode] = VbBool(false);
    // No box may show (the scripted UI has no answer), no line be added.
    raise.SysInfoMessage("late error");
    raise.WarningMessage("late warning");
    raise.SiteInfo(99, 0);
    raise.OperationProgress(20, 50);
    raise.OperationComplete(24);
    raiseHandler.SessionOperationBegan();
    raiseHandler.SiteStatusChanged(1, 0, 0);
    // The result starts at 77. A dropped repeat request leaves it unchanged and makes no engine
    // call.
    qint32 result = 77;
    raiseHandler.RepeatCommandRequest(1, result);
    EXPECT_EQ(result, 77);
    EXPECT_TRUE(ui().Shown().isEmpty());
    EXPECT_FALSE(statusLines().contains("late error"));
    // The error is neither shown nor listed, yet it is still written to the log once.
    EXPECT_EQ(logLines("late error"), 1);
    EXPECT_EQ(engine.Calls({QXPgmrId::RepeatSiteCommand}), QStringList());

    // The events that do not test the switch still act.
    raise.UpdateJobSetting56(9);
    EXPECT_EQ(data().lngPosSingle, 9);

    // Listening again, the repeat request reaches the engine and its answer
    // is handed back.
    gMainForm->bEnableEvent = true;
    // The engine is scripted to answer 5. The handler asks the engine for site 1 and hands that
    // answer back through the by-reference result.
    engine.answers[QXPgmrId::RepeatSiteCommand] = 5;
    raiseHandler.RepeatCommandRequest(1, result);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(engine.Calls({QXPgmrId::RepeatSiteCommand}), QStringList{"RepeatSiteCommand(1)"});
    engine.answers.remove(QXPgmrId::SilentMode);
}

TEST_F(BridgeTest, SiteInfoAddressesTheBoxOfTheSiteAndRefusesOthers)
{
    frmProgram& window = operationWindow();
    // The window has one site box while the engine reports two sites. This sets up the
    // in-count-but-no-box case tested below.
    ASSERT_EQ(window.SiteBox.size(), 1u);
    // The engine counts more sites than the window has boxes.
    engine.answers[QXPgmrId::SiteCount] = 2;
    struct Case
    {
        qint32 site;
        qint32 info;
        qint32 state;
    };
    // Site 0 and site 1 are both the first box.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{0, 3, 3}}) {
        raise.SiteInfo(c.site, c.info);
        EXPECT_EQ(window.SiteBox[0]->SiteState(), c.state) << c.site;
    }
    // Site 2 is counted but has no box: nothing happens.
    raise.SiteInfo(2, 0);
    EXPECT_EQ(window.SiteBox[0]->SiteState(), 3);
    EXPECT_TRUE(ui().Shown().isEmpty());

    // Site numbers outside the engine's count, 3 and -1, produce a box naming the site. The box's
    // state is not touched.
    for (const qint32 site : {3, -1}) {
        ui().Answer(1);
        raise.SiteInfo(site, 0);
        ASSERT_FALSE(ui().Shown().isEmpty());
        EXPECT_TRUE(ui().Shown().last().startsWith("SiteBox\tWrong site info! Site: " + QString::number(site)));
    }
    EXPECT_EQ(window.SiteBox[0]->SiteState(), 3);
    // The scripted site count is removed.
    engine.answers.remove(QXPgmrId::SiteCount);
}

TEST_F(BridgeTest, DeviceConfigurationChangeKeepsRangeOffsetFillByteAndTheStatusSwitch)
{
    for (const bool statusLines : {true, false}) {
        SCOPED_TRACE(statusLines);
        // These are the values the engine must get back after the reload: range 0x20 to 0x3F,
        // offset 0x400 and fill byte 0xA5.
        gMainForm->SetEngineRangeValues(0x20, 0x3F);
        gMainForm->QXProgrammer.BufferOffset(qint32(0x400));
        gMainForm->QXProgrammer.DefaultBufferByte(qint32(0xA5));
        // Both values of the status switch are tried, to show that the handler puts back whatever
        // it found.
        operationWindow().bEnableStatusTextUpdate = statusLines;
        engine.calls.clear();

        // The event reloads the device configuration, which would otherwise reset these engine
        // values.
        raise.DeviceConfigurationChanged();

        // Put back after the reload, in this order.
        EXPECT_EQ(engine
                      .Calls({QXPgmrId::WordRangeLow, QXPgmrId::WordRangeHigh, QXPgmrId::BufferOffset,
                              QXPgmrId::DefaultBufferByte})
                      .filter("="),
                  (QStringList{"WordRangeLow=32", "WordRangeHigh=63", "BufferOffset=1024", "DefaultBufferByte=165"}));
        // Reading the values back through the window confirms that the engine now holds what was
        // written.
        qint32 low = 0, high = 0;
        gMainForm->GetEngineRangeValues(low, high);
        EXPECT_EQ(low, 0x20);
        EXPECT_EQ(high, 0x3F);
        EXPECT_EQ(gMainForm->QXProgrammer.BufferOffset(), 0x400);
        EXPECT_EQ(gMainForm->QXProgrammer.DefaultBufferByte(), 0xA5);
        EXPECT_EQ(operationWindow().bEnableStatusTextUpdate, statusLines);
    }
}

TEST_F(BridgeTest, ReloadsDuringARunAreCarriedOutOnceAfterItAndWorkIsRefused)
{
    frmProgram& window = operationWindow();
    // What one of each of the three requests writes back to the engine.
    const auto offsetWrites = [this] { return engine.Calls({QXPgmrId::BufferOffset}).filter("=").size(); };
    engine.calls.clear();
    // The baseline is one request of each kind outside a run. The number of offset writes it
    // produces is what a single carried-out round costs.
    raise.ReloadForm("AM27C512");
    raise.DeviceConfigurationChanged();
    raise.DeviceSelected();
    const qsizetype onceEach = offsetWrites();
    ASSERT_GT(onceEach, 0);

    // A reload would set blnDeviceSelected, so False shows whether a reload has run yet.
    data().blnDeviceSelected = false;
    // mbActionClicked marks an operation as running.
    window.mbActionClicked = true;
    engine.calls.clear();

    // Five requests arrive during the run, including repeats of the same kind.
    raise.ReloadForm("AM27C512");
    raise.DeviceConfigurationChanged();
    raise.DeviceSelected();
    raise.DeviceConfigurationChanged();
    raise.ReloadForm("AM27C512");
    // Timers are allowed to run, to show that the held requests do not start while the run lasts.
    pump(120);

    // Nothing rebuilt the window under the run: its guard still holds.
    EXPECT_TRUE(window.mbActionClicked);
    EXPECT_FALSE(data().blnDeviceSelected);
    EXPECT_EQ(offsetWrites(), 0);

    // A job load and the default configuration are refused with a reason.
    raise.LoadJobFileRequest("/jobs/next.qxj");
    raise.RequestSetDefaultConfigure();
    const QStringList refused = statusLines().filter("was refused: an operation is running");
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[0].startsWith("Loading the job /jobs/next.qxj"));
    EXPECT_TRUE(refused[1].startsWith("Setting the default configuration"));
    for (const QString& line : refused)
        EXPECT_EQ(logLines(line), 1) << line.toStdString();

    // The run ends: each held-back request runs once.
    window.mbActionClicked = false;
    // The flag is set by hand. A reload carried out after the run clears it, which shows that the
    // reload really ran.
    window.bSpecialConcurrent = true; // cleared by a reload
    pump(200);
    EXPECT_FALSE(window.bSpecialConcurrent);
    EXPECT_TRUE(data().blnDeviceSelected);
    // Five held requests end up costing the same offset writes as one round outside a run, so
    // repeats are merged into one of each kind.
    EXPECT_EQ(offsetWrites(), onceEach);

    // Outside a run the job load is not refused (its loader speaks).
    raise.LoadJobFileRequest("/jobs/next.qxj");
    EXPECT_EQ(statusLines().filter("was refused").size(), 2);
    // Named once, with the engine's reason.
    const QStringList named = statusLines().filter("Failed to load /jobs/next.qxj.");
    ASSERT_EQ(named.size(), 1) << statusLines().join('\n').toStdString();
    // The failure line is longer than the bare text, meaning the engine's reason follows the file
    // name.
    EXPECT_GT(named[0].size(), QString("Failed to load /jobs/next.qxj.").size()) << named[0].toStdString();
}

TEST_F(BridgeTest, SettingsRefreshTickIsRefusedDuringARunAndDisarms)
{
    frmProgram& window = operationWindow();
    // The tick is tried once during a run and once outside one.
    for (const bool running : {true, false}) {
        window.mbActionClicked = running;
        // The status list is cleared so each pass counts only its own refusal.
        window.cboStatus->clear();
        gMainForm->m_oSettingsRefreshTimer.start(20);
        pump(150);
        // Once the tick has fired, the timer is inactive, whether or not the refresh was refused.
        EXPECT_FALSE(gMainForm->m_oSettingsRefreshTimer.isActive());
        // Only the pass during a run leaves the refusal line.
        EXPECT_EQ(statusLines().filter("Refreshing the operation tabs was refused").size(), running ? 1 : 0);
    }
}

TEST_F(BridgeTest, RunRelaysHandBackWhatTheOperationWindowAnswers)
{
    selectDevice();
    frmProgram& window = operationWindow();

    // Set-up request: command, special and out-of-range as the window's own
    // members give them for the selected operation.
    qint32 expectedCommand = window.GetPgmrCommandToRun();
    // The window's answer starts from "not special, in range".
    bool expectedSpecial = false, expectedOutOfRange = false;
    // The expected answer is computed by the window's own method, so the relay is checked against
    // it and not against fixed values.
    window.SetupSpecialCmd(expectedCommand, expectedSpecial, expectedOutOfRange);
    qint32 command = -1234;
    // Each out-value starts opposite to the expected one, so every field the relay copies back is
    // visible.
    bool isSpecial = !expectedSpecial, outOfRange = !expectedOutOfRange;
    raise.SetupOperationRequest(command, isSpecial, outOfRange);
    EXPECT_EQ(command, expectedCommand);
    EXPECT_EQ(isSpecial, expectedSpecial);
    EXPECT_EQ(outOfRange, expectedOutOfRange);

    // ResetButtons: only True marks the window in action.
    for (const auto& [value, inAction] :
         {std::pair{VbBool(true), true}, std::pair{QVariant(1), false}, std::pair{VbBool(false), false}}) {
        QVariantList args{value};
        gMainForm->Fire("ResetButtons", args);
        EXPECT_EQ(data().blnInAction, inAction) << value.toString().toStdString();
    }

    // The handler asks whether its session was aborted.
    for (const bool stop : {true, false}) {
        // The answer is the window's Stop flag, and both values are checked.
        window.blnStopClicked = stop;
        bool aborted = !stop;
        raiseHandler.IsSessionAborted(aborted);
        EXPECT_EQ(aborted, stop);
    }

    // Master site 1 shows the first box as passed.
    window.SiteBox[0]->ShowIdle();
    engine.answers[QXPgmrId::MasterSite] = 1;
    raiseHandler.MasterSiteRequest();
    EXPECT_EQ(window.SiteBox[0]->SiteState(), 0);
    // A master site without a box is left alone.
    window.SiteBox[0]->ShowIdle();
    // There is no box for master site 4, so the box stays idle (state 2).
    engine.answers[QXPgmrId::MasterSite] = 4;
    raiseHandler.MasterSiteRequest();
    EXPECT_EQ(window.SiteBox[0]->SiteState(), 2);
    engine.answers.remove(QXPgmrId::MasterSite);

    // Decorated tab name: the caption of the tab, with its key letter.
    QString decorated = "unchanged";
    // The reply is the tab's caption with its key-letter marker: "Read" becomes "&Read".
    raise.RequestDecoratedTabName("Read", decorated);
    EXPECT_EQ(decorated, "&Read");
    decorated = "unchanged";
    // An unknown tab name clears the reply to an empty string instead of leaving the old text.
    raise.RequestDecoratedTabName("NoSuchTab", decorated);
    EXPECT_EQ(decorated, "");
}

TEST_F(BridgeTest, DataFileLoadedRecordsTheFileWithTheEnginesDate)
{
    frmProgram& window = operationWindow();
    // The folder and file name are what the handler joins to ask the engine for the file's date.
    data().strFilePath = "/data/patterns";
    data().strFileName = "a.hex";
    data().blnBufferEmpty = true;
    data().blnFileLoaded = false;
    const QDateTime written(QDate(2024, 3, 12), QTime(8, 30, 0));
    // The engine's answer to the date query is scripted, so the stored date can be compared
    // exactly.
    engine.answers[QXPgmrId::GetFileDate] = written;
    engine.calls.clear();

    raise.DataFileLoaded();

    // One date query is made, with the folder and name joined by a slash and 0 as the second
    // argument.
    EXPECT_EQ(engine.Calls({QXPgmrId::GetFileDate}), QStringList{"GetFileDate[/data/patterns/a.hex, 0]"});
    EXPECT_FALSE(data().blnBufferEmpty);
    EXPECT_TRUE(data().blnFileLoaded);
    EXPECT_EQ(data().dtmFileDate, written);
    EXPECT_EQ(window.BufferTypeGetName(), "a.hex");
    // The buffer is recorded as holding a file, type 1, under the file's name.
    EXPECT_EQ(window.BufferTypeGetType(), 1);
    engine.answers.remove(QXPgmrId::GetFileDate);
}

TEST_F(BridgeTest, HandlerSessionEventsReachTheConcurrentFrame)
{
    frmProgram& window = operationWindow();
    // The frame is hidden first, so the event's effect on it can be seen.
    window.fraConcurrent->hide();
    raiseHandler.SessionOperationBegan();
    EXPECT_FALSE(window.fraConcurrent->isHidden());

    // The statistics are shown whatever the switch says; the last two
    // values are not.
    gMainForm->bEnableEvent = false;
    // The first four values appear even with the event switch off. The last two are shown nowhere
    // that is checked.
    raiseHandler.RunStatisticsChanged(5, 2, 1, 7, 99, 98);
    gMainForm->bEnableEvent = true;
    // Each count is shown with a leading space.
    EXPECT_EQ(window.m_sDevicesPassedValue->text(), " 5");
    EXPECT_EQ(window.m_sDevicesFailedValue->text(), " 2");
    EXPECT_EQ(window.m_sDevicesActiveValue->text(), " 1");
    EXPECT_EQ(window.m_sDevicesRemainingValue->text(), " 7");
}

TEST_F(BridgeTest, BufferContentChangedRecordsDeviceContentOnTheReadTabOnly)
{
    selectDevice();
    frmProgram& window = operationWindow();
    TabStrip* tabs = window.tabOperation;
    int readTab = 0, otherTab = 0;
    // The tabs are numbered from 1. The read tab is the one keyed "REA&D"; any other tab, the last
    // one found, serves as the contrast.
    for (int i = 1; i <= tabs->Count(); ++i)
        (tabs->Key(i) == "REA&D" ? readTab : otherTab) = i;
    ASSERT_GT(readTab, 0);
    ASSERT_GT(otherTab, 0);

    data().strFileName = "a.hex";
    data().blnBufferEmpty = true;
    // On a tab other than read, the event changes nothing: the file name stays and the buffer
    // stays empty.
    window.SelectTab(otherTab);
    raise.BufferContentChanged(QVariant(1));
    EXPECT_EQ(data().strFileName, "a.hex");
    EXPECT_TRUE(data().blnBufferEmpty);

    window.SelectTab(readTab);
    // On the read tab the buffer is filled from the device. The size comes from the engine's
    // buffer size and the file name is cleared.
    engine.answers[QXPgmrId::BufferSize] = 65536;
    raise.BufferContentChanged(QVariant(1));
    EXPECT_EQ(data().strFileName, "");
    EXPECT_FALSE(data().blnBufferEmpty);
    EXPECT_EQ(data().lngFileSize, 65536);
    EXPECT_EQ(window.BufferTypeGetName(), "<Device Content>");
    // The buffer is recorded as device content, type 2, under a fixed name.
    EXPECT_EQ(window.BufferTypeGetType(), 2);
    engine.answers.remove(QXPgmrId::BufferSize);
}

TEST_F(BridgeTest, JobLoadAndSaveReportsReachTheOperator)
{
    // A failed load whose argument is False reports that the file is not a job or is corrupted.
    raise.JobLoadFailed(false);
    EXPECT_TRUE(statusLines().contains("Failed to load the job. It is not a job file or the file is corrupted."));

    data().blnBufferEmpty = false;
    // With the engine answering False to this query, a failed load whose argument is True marks
    // the buffer empty.
    engine.answers[QXPgmrId::DataFileValue313] = VbBool(false);
    raise.JobLoadFailed(true);
    EXPECT_TRUE(data().blnBufferEmpty);

    gMainForm->jobFiles().bJobSaveSucceeded = true;
    engine.answers[QXPgmrId::SilentMode] = VbBool(false);
    // The save error's box is answered, and the flag records that the save did not succeed.
    ui().Answer(1);
    raise.JobSavingError("disk full");
    EXPECT_FALSE(gMainForm->jobFiles().bJobSaveSucceeded);
    ASSERT_FALSE(ui().Shown().isEmpty());
    EXPECT_TRUE(ui().Shown().last().startsWith("Job Saving Error...\tdisk full"));
    engine.answers.remove(QXPgmrId::SilentMode);
}

TEST_F(BridgeTest, SealbookLoadIsNeverKeptUnacceptedAndAFailedIntegrityCheckSaysSo)
{
    engine.answers[QXPgmrId::DataFileValue313] = VbBool(false);
    // The engine's error code is 0x10 and its value is 0x1234. These are the two numbers the
    // stored value is compared against.
    engine.answers[QXPgmrId::SealbookErrorCode] = 0x10;
    engine.answers[QXPgmrId::SealbookLoadValue111] = 0x1234;
    engine.answers[QXPgmrId::ShowErrorMessages] = VbBool(true);
    struct Case
    {
        qint32 skType;
        qint32 storedCrc;
        bool integrityFails;
    };
    // A manual-handler file is never compared; an auto file matches by its
    // value or by its value with the error code folded in.
    for (const Case c :
         {Case{1, 0x9999, false}, Case{2, 0x1234, false}, Case{2, 0x1234 ^ 0x10, false}, Case{2, 0x9999, true}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.skType << ", stored " << c.storedCrc);
        data().skType = c.skType;
        data().blnBufferEmpty = false;
        gMainForm->jobFiles().lSKAutoStoredCRC = c.storedCrc;
        operationWindow().cboStatus->clear();
        engine.calls.clear();
        // Only the failing case shows a box, so only that case queues an answer.
        if (c.integrityFails)
            ui().Answer(1);
        // The operator refuses the setup on the job setup report.
        ui().OnModal([](QDialog* report) {
            report->reject();
            return report->result();
        });
        qint32 result = 0;
        raise.SealbookLoadingError(result, 1);

        // Refusing the setup gives result 1. Every case records the engine's value as the CRC and
        // empties the buffer.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(gMainForm->jobFiles().lSKCRC, 0x1234);
        EXPECT_TRUE(data().blnBufferEmpty);
        const QString failed = "The integrity check failed. The manual handler job file is invalid or corrupted.";
        EXPECT_EQ(statusLines().contains(failed), c.integrityFails);
        // The error is reset to -1 in every case; a failed check adds a second reset to 0.
        const QStringList resets = c.integrityFails ? QStringList{"SealbookErrorReset=-1", "SealbookErrorReset=0"}
                                                    : QStringList{"SealbookErrorReset=-1"};
        EXPECT_EQ(engine.Calls({QXPgmrId::SealbookErrorReset}), resets);
        if (c.integrityFails) {
            // (the setup report follows the box)
            EXPECT_TRUE(ui().Shown().at(ui().Shown().size() - 2).startsWith("Sealbook Loading Error\t" + failed));
        }
    }
    engine.answers.remove(QXPgmrId::DataFileValue313);
    engine.answers.remove(QXPgmrId::ShowErrorMessages);
}

TEST_F(BridgeTest, TheSetupReportOfAManualHandlerJobShowsTheKindOfFileTheEngineLoaded)
{
    // Error messages are on, so the report is shown for each case.
    engine.answers[QXPgmrId::ShowErrorMessages] = VbBool(true);
    data().strJobName = "lot7.qxs";
    struct Case
    {
        qint32 skType;
        qint32 eventType;
        bool jobRows;  // the manual-handler grid is filled
        bool autoRows; // the auto-file grid is filled
    };
    // With sealbook type 1, event type 1 fills the job grid, type 2 fills both grids and type 0
    // fills neither. Type 2 with event 1 fills both. Type 0 fills neither.
    for (const Case c : {Case{1, 1, true, false}, Case{1, 2, true, true}, Case{1, 0, false, false},
                         Case{2, 1, true, true}, Case{0, 2, false, false}}) {
        SCOPED_TRACE(testing::Message() << "skType " << c.skType << ", event type " << c.eventType);
        data().skType = c.skType;
        // The stored value and the engine's value are both 0. A type-2 file then passes its check,
        // and no box interrupts the report.
        gMainForm->jobFiles().lSKAutoStoredCRC = 0;
        engine.answers[QXPgmrId::SealbookLoadValue111] = 0;
        bool jobRows = false;
        bool autoRows = false;
        ui().OnModal([&](QDialog* dialog) {
            auto* report = qobject_cast<frmSKReport*>(dialog);
            EXPECT_NE(report, nullptr);
            if (report) {
                jobRows = !report->mfgSKReport->findItems("Device Name", Qt::MatchExactly).isEmpty();
                autoRows = !report->mfgSKAutoReport->findItems("SK File Name", Qt::MatchExactly).isEmpty();
                if (autoRows) {
                    // The auto file's rows: its name, then the handler's
                    // settings in the report's order.
                    QStringList fields;
                    for (int row = 0; row < report->mfgSKAutoReport->rowCount(); ++row)
                        if (const QTableWidgetItem* item = report->mfgSKAutoReport->item(row, 0))
                            fields << item->text();
                    // The auto grid's rows are compared from "SK File Name" onward, seven in all,
                    // whatever rows come before them.
                    const qsizetype first = fields.indexOf("SK File Name");
                    EXPECT_EQ(fields.mid(first, 7),
                              (QStringList{"SK File Name", "Primary Source", "Alternate Source", "Primary Destination",
                                           "Alternate Destination", "Marker", "Package"}));
                }
            }
            // The dialog is accepted, so the handler runs through without a refusal.
            dialog->accept();
            return int(QDialog::Accepted);
        });
        // The result's value is not checked here; only the report's grids are.
        qint32 result = 7;
        raise.SealbookLoadingError(result, c.eventType);
        EXPECT_EQ(jobRows, c.jobRows);
        EXPECT_EQ(autoRows, c.autoRows);
    }
    engine.answers.remove(QXPgmrId::ShowErrorMessages);
    engine.answers.remove(QXPgmrId::SealbookLoadValue111);
}

TEST_F(BridgeTest, SealbookModeRequestsAnswerWhetherTheModeWasEntered)
{
    struct Case
    {
        bool operatorMode;
        bool askSupervisor;
        bool hasPassword;
        bool refused;
        bool operatorAfter;
    };
    // A supervisor request from supervisor mode changes nothing. From operator mode it leaves
    // operator mode, unless a password is set and the prompt is cancelled, in which case it is
    // refused and operator mode stays. An operator request enters or keeps operator mode without
    // any prompt.
    for (const Case c : {Case{false, true, false, false, false}, Case{true, true, false, false, false},
                         Case{true, true, true, true, true}, Case{false, false, true, false, true},
                         Case{true, false, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "operator " << c.operatorMode << ", ask supervisor " << c.askSupervisor
                                        << ", password " << c.hasPassword);
        data().bStartInOperatorMode = c.operatorMode;
        engine.answers[QXPgmrId::HasSealbookPassword] = VbBool(c.hasPassword);
        engine.calls.clear();
        // The operator asked for the password cancels.
        if (c.operatorMode && c.askSupervisor && c.hasPassword)
            ui().OnModal([](QDialog* prompt) {
                prompt->reject();
                return prompt->result();
            });
        // The reply starts opposite to the expected one, so the handler's write can be seen.
        bool refused = !c.refused;
        raise.SealbookModeChanged(c.askSupervisor, refused);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(data().bStartInOperatorMode, c.operatorAfter);
        // The engine hears of a mode change only.
        const bool changed = c.operatorMode != c.operatorAfter;
        // The engine is told only when the mode actually changes: -1 for entering operator mode
        // and 0 for leaving it.
        EXPECT_EQ(engine.Calls({QXPgmrId::OperatorModeFlag}),
                  changed ? QStringList{QStringLiteral("OperatorModeFlag=%1").arg(c.operatorAfter ? -1 : 0)}
                          : QStringList());
    }
    engine.answers.remove(QXPgmrId::HasSealbookPassword);
    // Operator mode is turned off again.
    data().bStartInOperatorMode = false;
}

TEST_F(BridgeTest, InUseQuestionsAnswerWhetherAClientHoldsAnAutomationObject)
{
    const auto ask = [this] {
        // Each answer starts True, so False can only come from the handler.
        bool control = true, programmer = true, monitor = true;
        raise.CJobCntrlInUse(control);
        raise.CQxPgmrInUse(programmer);
        raise.CJobMonitorInUse(monitor);
        return std::tuple{control, programmer, monitor};
    };
    EXPECT_EQ(ask(), std::tuple(false, false, false));
    // Attaching each automation object makes its question answer True. Releasing them brings the
    // answers back to False.
    CJobControlImpl::Instance().Attach();
    CQxProgrammerData::Instance().AttachProgrammer();
    CJobMonitorImpl::Instance().Attach();
    EXPECT_EQ(ask(), std::tuple(true, true, true));
    CJobControlImpl::Instance().Release();
    CQxProgrammerData::Instance().ReleaseProgrammer();
    CJobMonitorImpl::Instance().Release();
    EXPECT_EQ(ask(), std::tuple(false, false, false));

    // The handler's values reach the automation state.
    raiseHandler.SetThreadCommUtilPtr(0x5150);
    EXPECT_EQ(CQxProgrammerData::Instance().ThreadCommUtilPtr(), 0x5150);
    raiseHandler.SetDeviceAutomationArbiter(QVariant(QStringLiteral("arbiter")));
    EXPECT_EQ(CQxProgrammerData::Instance().DeviceAutomationArbiter(), QVariant(QStringLiteral("arbiter")));
    // The singleton is reset by hand, because resetting the station does not reset it.
    CQxProgrammerData::Instance().SetThreadCommUtilPtr(0);
    CQxProgrammerData::Instance().SetDeviceAutomationArbiter(QVariant());
}

TEST_F(BridgeTest, LaserMarkerLinesHaveOneEmptyEntryMoreThanTheHandlerHolds)
{
    // The list starts with two entries, so the check below shows that the handler rebuilt the list
    // from the handler's line count.
    QStringList lines{"old", "lines"};
    raise.GetLaserMarkerLines(lines);
    const qint32 count = gMainForm->QXH950AutoHandler.LaserMarkerLineCount();
    // The list ends with one empty entry more than the handler holds; for a count of 3 that is
    // four lines, the last one empty.
    ASSERT_EQ(lines.size(), count + 1);
    EXPECT_EQ(lines.last(), "");
}

TEST_F(BridgeTest, OperationModeActionSelectsTheTabAndRefusesOneOutsideTheStrip)
{
    selectDevice();
    frmProgram& window = operationWindow();
    TabStrip* tabs = window.tabOperation;
    ASSERT_GE(tabs->Count(), 2);
    // The current tab is kept so each refusal can be shown to leave the selection as it was.
    const int before = tabs->SelectedIndex();

    // Tabs run from 1 to Count, so 0 and Count + 1 lie just outside the strip. Each one is refused
    // with a line naming the tab and the count.
    for (const qint32 tab : {0, qint32(tabs->Count() + 1)}) {
        EXPECT_EQ(gMainForm->OperationModeAction(tab), frmMain::kActionRefused);
        EXPECT_EQ(tabs->SelectedIndex(), before);
        EXPECT_TRUE(statusLines().contains(QStringLiteral("The operation of tab %1 cannot be run: the window has %2 "
                                                          "action tabs.")
                                               .arg(tab)
                                               .arg(tabs->Count())));
    }

    // The target is always a tab other than the selected one, so a change in selection shows that
    // the action ran.
    const int target = before == 2 ? 1 : 2;
    // Not under a running operation.
    window.mbActionClicked = true;
    // During a run even a valid tab is refused, and the refusal is listed once.
    EXPECT_EQ(gMainForm->OperationModeAction(target), frmMain::kActionRefused);
    EXPECT_EQ(tabs->SelectedIndex(), before);
    EXPECT_EQ(statusLines().filter(QStringLiteral("Running the operation of tab %1 was refused").arg(target)).size(),
              1);
    window.mbActionClicked = false;

    // Outside a run the action returns 0 and selects the tab.
    EXPECT_EQ(gMainForm->OperationModeAction(target), 0);
    EXPECT_EQ(tabs->SelectedIndex(), target);
    // Locked for the run, the strip follows the button states again once the
    // run has ended.
    EXPECT_FALSE(window.mbActionClicked);
    // After the run the flag is cleared again and the strip is enabled.
    EXPECT_TRUE(tabs->isEnabled());
}

TEST_F(BridgeTest, OperationModeActionKeepsEachTabsOwnOptionRows)
{
    selectDevice();
    frmProgram& window = operationWindow();
    // Each row is written as check value/combo index, so two tabs' rows can be compared as lists.
    const auto rows = [&] {
        QStringList shown;
        for (int i = 0; i < window.Check1.size(); ++i)
            shown << QStringLiteral("%1/%2")
                         .arg(frmProgram::CheckValue(window.Check1[i]))
                         .arg(window.cboOperation[i]->currentIndex());
        return shown;
    };
    // The second tab's rows are recorded before anything is changed.
    window.SelectTab(2);
    const QStringList secondTab = rows();
    window.SelectTab(1);
    // The operator changes the first tab's rows, then automation runs the
    // second tab: it shows its own rows, not the first tab's.
    for (QCheckBox* box : window.Check1) {
        // Check values other than 2 are flipped between 0 and 1, and only on enabled boxes, so the
        // first tab's rows change.
        if (box->isEnabled() && frmProgram::CheckValue(box) != 2)
            frmProgram::SetCheckValue(box, frmProgram::CheckValue(box) == 1 ? 0 : 1);
    }
    const QStringList firstTab = rows();
    // If nothing could be flipped, the two tabs would look the same and the test could not tell
    // them apart.
    ASSERT_NE(firstTab, secondTab);

    // Automation's switch to tab 2 brings back that tab's own rows.
    gMainForm->OperationModeAction(2);
    EXPECT_EQ(rows(), secondTab);
    window.SelectTab(1);
    // Going back to tab 1 shows the operator's changed rows, so each tab keeps its own.
    EXPECT_EQ(rows(), firstTab);
}

TEST_F(BridgeTest, EnableMenuGreysTheMenuTitlesAndKeepsOperatorModeAfterwards)
{
    // Operator mode is on, so re-enabling the menus must apply its table again.
    data().bStartInOperatorMode = true;
    gMainForm->EnableMenu(false);
    for (QAction* title : gMainForm->menuBar()->actions())
        EXPECT_FALSE(title->isEnabled()) << title->text().toStdString();
    EXPECT_FALSE(gMainForm->txtNumCopies->isEnabled());

    // Enabling the item by hand shows that EnableMenu(true) disables it again instead of keeping
    // its current state.
    gMainForm->SaveDataPatternAs->setEnabled(true);
    gMainForm->EnableMenu(true);
    for (QAction* title : gMainForm->menuBar()->actions())
        EXPECT_TRUE(title->isEnabled()) << title->text().toStdString();
    EXPECT_TRUE(gMainForm->txtNumCopies->isEnabled());
    // Operator mode's table applied again.
    EXPECT_FALSE(gMainForm->SaveDataPatternAs->isEnabled());
    EXPECT_FALSE(gMainForm->EditDataPattern->isEnabled());
    data().bStartInOperatorMode = false;
}

TEST_F(BridgeTest, CloseFromOutsideDuringARunWaitsForItsEnd)
{
    frmProgram& window = operationWindow();
    // An operation is marked as running when the request arrives.
    window.mbActionClicked = true;
    OnTerminationRequest(); // what SIGTERM and SIGINT run
    // During the run the window stays open and shows no box.
    pump(120);
    EXPECT_TRUE(gMainForm->isVisible());
    EXPECT_TRUE(ui().Shown().isEmpty());

    window.mbActionClicked = false;
    // Once the run has ended, the held close is carried out within the wait.
    pump(200);
    EXPECT_FALSE(gMainForm->isVisible());
}

TEST(GetMonthTest, FirstMonthAbbreviationInCalendarOrder)
{
    struct Case
    {
        const char* text;
        const char* month;
    };
    // The month is found case-insensitively and returned as its number without a leading zero.
    // Months are tried in calendar order, so "FEB or JAN" gives 1. "Sept" gives 9. An all-digit
    // date or an empty text gives an empty string.
    for (const Case c : {Case{"12-Mar-2024", "3"}, Case{"jan 5", "1"}, Case{"FEB or JAN", "1"}, Case{"DEC", "12"},
                         Case{"Sept", "9"}, Case{"2024-03-12", ""}, Case{"", ""}}) {
        EXPECT_EQ(frmMain::GetMonth(c.text), c.month) << c.text;
    }
}

TEST_F(BridgeTest, SafeDoEventsDoesNotNest)
{
    // Two posted calls: the first pumps again while the second waits.
    int outer = 0, inner = 0;
    // Both calls are queued, so they run only when events are pumped.
    QMetaObject::invokeMethod(
        gMainForm,
        [&] {
            ++outer;
            // The call pumps again from inside the outer pump. Not nesting means this inner pump
            // must not run the waiting call.
            gMainForm->SafeDoEvents();
            EXPECT_EQ(inner, 0) << "a nested pump ran the waiting call";
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        gMainForm, [&] { ++inner; }, Qt::QueuedConnection);
    // The first pump runs the outer call. The second pump makes sure the waiting call has run,
    // whether or not the first one reached it.
    gMainForm->SafeDoEvents();
    gMainForm->SafeDoEvents();
    EXPECT_EQ(outer, 1);
    // Each call ran exactly once.
    EXPECT_EQ(inner, 1);
}

} // namespace
