/*
 * Receives the handler control's events and dispatches each one by name through the kRows table to
 * a station action. The action reads its inputs from the event's argument list and writes its
 * answers back into the same list, by position. Fire takes the first row with the event's name. It
 * drops a gated row while the station's bEnableEvent is off, and a row that needs the operation
 * window while that window is unloaded. The action runs while a JobWriteDoor asking object is
 * alive. Engine reads go through Try, so a failing engine leaves the answer argument as the
 * handler sent it.
 */
#include "frmH950HdlrContainer.h"

#include "automation/CJobControlImpl.h"
#include "automation/CJobMonitorImpl.h"
#include "engine/H950HdlrControl.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/JobFiles.h"
#include "mainwindow/Station.h"
#include "mainwindow/frmMain.h"
#include "operation/TabStrip.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "platform/Companion.h"
#include "platform/EngineCall.h"
#include "settings/ProgrammerClass.h"
#include "settings/SettingsStore.h"
#include "shell/StartUp.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using enginecall::Try;

// Null when there is no main window or no operation window. Rows that call it without a check are
// flagged needsOperationWindow, so Fire has already made sure it exists.
frmProgram* OperationWindow()
{
    return gMainForm ? gMainForm->frmP : nullptr;
}

// args.value gives an empty QVariant past the list's end, so a short list reads as an empty text
// here and as 0 in Long, instead of failing.
QString Text(const QVariantList& args, int i)
{
    return args.value(i).toString();
}

qint32 Long(const QVariantList& args, int i)
{
    return args.value(i).toInt();
}

void BlackBox(const QString& text)
{
    // Assumes gMainForm; Fire returns before any row runs without it.
    gMainForm->WriteLogInfo(text, true);
}

// The device's pin count: decimal, or hexadecimal after "0x"/"0X".
void RequestPinCount(Station& s, QVariantList& args)
{
    QString text;
    // An engine that fails leaves args[0] exactly as the handler sent it.
    if (!Try([&] { text = s.QXProgrammer.DeviceConfigValue(QStringLiteral("algcfg.pin_count")); }))
        return;
    // For example, "0x40" reads as 64 and "48" as 48. A text such as "forty" fails, is logged, and
    // leaves the handler's value.
    const bool hex = text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"));
    bool ok = false;
    const qint32 count = hex ? text.mid(2).toInt(&ok, 16) : text.trimmed().toInt(&ok, 10);
    if (!ok) {
        // The handler keeps its own value rather than a made-up one.
        BlackBox(QStringLiteral("The device's pin count \"%1\" is not a number: the handler keeps %2.")
                     .arg(text)
                     .arg(Long(args, 0)));
        return;
    }
    // args[0] carries the handler's own value in and the device's count out.
    args[0] = count;
}

void RequestActionRepeatable(Station&, QVariantList& args)
{
    frmProgram* p = OperationWindow();
    if (!p)
        return;
    // The action is the one on the tab now selected in the operation strip.
    const qint16 action = p->WhichAction(qint16(p->tabOperation->SelectedIndex()));
    args[0] = VbBool(p->ActionIsRepeatable(action));
}

void HandlerSerialNumberReport(Station& s, QVariantList& args)
{
    const QString serial = Text(args, 0);
    s.pgmrData().strSerialNumber = serial;
    SaveSettingValue(appinfo::App(), QStringLiteral("H950hdlr"), QStringLiteral("Serial Number"), serial);
}

void ReadSealbookValueRequest(Station& s, QVariantList& args)
{
    // args[4] goes in as the status and comes back as the engine left it, and args[5] takes the
    // value. Neither is written when the engine call fails.
    qint32 status = Long(args, 4);
    QString value;
    if (Try([&] {
            value =
                s.QXProgrammer.ReadSealbookValue(Text(args, 0), Text(args, 1), Text(args, 2), Long(args, 3), status);
        })) {
        args[4] = status;
        args[5] = value;
    }
}

void WriteSealbookValueRequest(Station& s, QVariantList& args)
{
    // args[4] and args[5] go in and come back as the engine left them, and args[6] takes the
    // result. All three are written only when the engine call succeeded.
    qint32 l1 = Long(args, 4);
    qint32 l2 = Long(args, 5);
    qint32 result = 0;
    if (Try([&] {
            result =
                s.QXProgrammer.WriteSealbookValue(Text(args, 0), Text(args, 1), Text(args, 2), Text(args, 3), l1, l2);
        })) {
        args[4] = l1;
        args[5] = l2;
        args[6] = result;
    }
}

// One event the handler can fire and what the station does with it.
struct HandlerRow
{
    // Compared exactly with Fire's event name.
    const char* event;
    // Acts only while the main window lets events through (bEnableEvent).
    bool gated;
    // Needs the operation window (or the job configuration it holds): with
    // it unloaded the event does nothing.
    bool needsOperationWindow;
    // Reads and writes the event's arguments in place, in the list that Fire was given.
    void (*act)(Station& station, QVariantList& args);
};

// Searched in order. If a name were listed twice, only its first row would ever run.
const HandlerRow kRows[] = {
    {"SessionOperationBegan", true, true,
     [](Station&, QVariantList&) { OperationWindow()->ConcurrentOperationBegan(); }},
    {"HandlerStatusText11", false, false, [](Station&, QVariantList& a) { gMainForm->HandlerStatusText(Text(a, 0)); }},
    {"SiteStatusChanged", true, true,
     [](Station&, QVariantList& a) { OperationWindow()->SetSiteStatus(Long(a, 0), Long(a, 1), Long(a, 2)); }},
    {"SessionStarted", true, true,
     [](Station&, QVariantList&) {
         // The menu stays locked for the session. SessionStopped gives it back last, after the
         // operation window and the client job control have been told.
         gMainForm->EnableMenu(false);
         OperationWindow()->HandlerSessionStarted();
     }},
    {"SessionStopped", true, true,
     [](Station&, QVariantList&) {
         OperationWindow()->HandlerSessionStopped();
         // Lets a client's job control end what it held for the handler's session.
         CJobControlImpl::Instance().HandlerSessionStopped();
         gMainForm->EnableMenu(true);
     }},
    {"HandlerQuantityChanged", true, false,
     [](Station& s, QVariantList& a) { s.SetQuantityText(QString::number(Long(a, 0))); }},
    // The quantity box checked again by its rule: the range, the count the
    // next run uses and the handler's own quantity brought in step.
    {"HandlerEvent16", true, false, [](Station& s, QVariantList&) { s.SetQuantityText(s.QuantityText()); }},
    {"HandlerEvent17", false, false, [](Station&, QVariantList&) { gMainForm->PrintLabel(); }},
    // The editor is started the same way whatever the handler's text says.
    {"InitLabelPrintRequest", false, false, [](Station&, QVariantList&) { gMainForm->InitLabelerPrint(); }},
    {"HandlerEvent19", false, false, [](Station&, QVariantList&) { gMainForm->SaveLabelFile(); }},
    {"HandlerEvent20", false, false, [](Station&, QVariantList& a) { gMainForm->MoveLabelText(Long(a, 0)); }},
    {"OpenLabelFileRequest", false, false, [](Station&, QVariantList& a) { gMainForm->OpenLabelFile(Text(a, 0)); }},
    {"HandlerEvent22", false, false, [](Station&, QVariantList&) { gMainForm->ExitPrintApp(); }},
    {"HandlerAbortCommand", false, true, [](Station&, QVariantList&) { OperationWindow()->AbortCommand(); }},
    {"RequestPinCount", false, false, RequestPinCount},
    // The handler is told the load's result: it runs no session on a job
    // the station or the operator refused. A load that could not be made
    // is told as refused.
    {"LoadSealbookAutoFileRequest", false, false,
     [](Station& s, QVariantList& a) {
         qint32 result = -1;
         JobFiles* jobs = s.Jobs();
         if (jobs && OperationWindow())
             jobs->LoadSKAutoFile(Text(a, 0), result);
         // A handler that sent only the file name gets no answer, instead of a write past the
         // list's end.
         if (a.size() > 1)
             a[1] = result;
     }},
    {"RequestFlag26", false, true,
     [](Station& s, QVariantList& a) { a[0] = qint32(s.pgmrData().strJobName.isEmpty() ? 0 : 1); }},
    {"HandlerEvent27", false, true,
     [](Station& s, QVariantList&) {
         bool ok = false;
         // Loads with command 0 and no file name. ok is not passed back to the handler.
         if (JobFiles* jobs = s.Jobs())
             jobs->ExecLoadJobCmd(0, QString(), ok);
     }},
    {"HandlerSerialNumberReport", false, true, HandlerSerialNumberReport},
    {"RequestActionRepeatable", false, true, RequestActionRepeatable},
    {"AskJobId", true, true, [](Station&, QVariantList&) { OperationWindow()->funcAskJobID(); }},
    {"StartPowerSupplyLog", false, true,
     [](Station&, QVariantList&) { OperationWindow()->Start_PowerSupplyLogFile(); }},
    {"RunStatisticsChanged", false, true,
     [](Station&, QVariantList& a) {
         // The sixth argument arrives as an integer and is widened to double.
         OperationWindow()->UpdateJobRunStatistics(Long(a, 0), Long(a, 1), Long(a, 2), Long(a, 3), Long(a, 4),
                                                   double(Long(a, 5)));
     }},
    {"RequestEngineDirectory", false, false,
     [](Station& s, QVariantList& a) { Try([&] { a[0] = s.QXProgrammer.EngineDirectory(); }); }},
    {"RequestLabelPrinterDirectory", false, false,
     [](Station& s, QVariantList& a) { Try([&] { a[0] = s.QXProgrammer.LabelPrinterDirectory(); }); }},
    {"ReadSealbookValueRequest", false, false, ReadSealbookValueRequest},
    {"ReadSealbookLongRequest", false, false,
     [](Station& s, QVariantList& a) {
         // The first three arguments name the entry, and args[3] takes the answer. It is left as
         // sent on an engine failure.
         Try([&] { a[3] = s.QXProgrammer.ReadSealbookLong(Text(a, 0), Text(a, 1), Text(a, 2)); });
     }},
    {"WriteSealbookValueRequest", false, false, WriteSealbookValueRequest},
    {"ReadSealbookStringRequest", false, false,
     [](Station& s, QVariantList& a) {
         // The text read is turned into an integer for args[3]; a text that is not a number gives
         // 0.
         Try([&] { a[3] = qint32(s.QXProgrammer.ReadSealbookString(Text(a, 0), Text(a, 1), Text(a, 2)).toInt()); });
     }},
    {"EnableOperationsRequest", false, true,
     [](Station&, QVariantList& a) {
         const bool enable = IsVbTrue(a.value(0));
         // The menu and the operations are switched together, to the same state.
         gMainForm->EnableMenu(enable);
         OperationWindow()->EnableOperations(enable);
     }},
    {"RepeatCommandRequest", true, true,
     [](Station&, QVariantList& a) { a[1] = OperationWindow()->RepeatCommandOnSite(Long(a, 0)); }},
    {"HandlerEvent42", true, false, [](Station&, QVariantList&) { gMainForm->SafeDoEvents(); }},
    {"RequestFlag43", false, true, [](Station& s, QVariantList& a) { a[0] = VbBool(s.pgmrData().blnDeviceSelected); }},
    {"JobComplete", false, false,
     [](Station&, QVariantList& a) { CJobControlImpl::Instance().HandlerJobComplete(Long(a, 0)); }},
    {"EnableHandlerButton", false, true,
     [](Station&, QVariantList& a) { OperationWindow()->btnStop->setEnabled(IsVbTrue(a.value(0))); }},
    {"HandlerMessage46", false, true,
     [](Station& s, QVariantList& a) {
         // result goes in from args[1], but it is not written back to the list.
         qint32 result = Long(a, 1);
         if (JobFiles* jobs = s.Jobs())
             jobs->SaveSKAutoFile(Text(a, 0), result, Long(a, 2) != 0);
     }},
};

} // namespace

frmH950HdlrContainer::frmH950HdlrContainer(Station& station, QWidget* parent)
    : QWidget(parent),
      m_station(station)
{
    setObjectName(QStringLiteral("frmH950HdlrContainer"));
    // Starts hidden.
    hide();
}

frmH950HdlrContainer::~frmH950HdlrContainer() = default;

std::unique_ptr<IDispatchControl> frmH950HdlrContainer::CreateHandler()
{
    // The container takes the control's events as their sink. The caller owns the returned
    // control.
    auto control = companion::CreateControl(QString::fromLatin1(H950HdlrControl::ClassName));
    control->SetEventSink(this);
    return control;
}

void frmH950HdlrContainer::Fire(const QString& eventName, QVariantList& args)
{
    // Every row's action reaches into gMainForm, so no event acts before the main window exists.
    if (!gMainForm)
        return;
    for (const HandlerRow& row : kRows) {
        if (eventName != QLatin1String(row.event))
            continue;
        // A row that may not act ends the search too: the first row with the name decides, and the
        // event is dropped.
        if (row.gated && !m_station.bEnableEvent)
            return;
        if (row.needsOperationWindow && !OperationWindow())
            return;
        // What the handler's request writes of the job is asked as its own.
        const auto asking = JobWriteDoor::Asking::Event(JobGuard::Asker::Request);
        row.act(m_station, args);
        return;
    }
}
