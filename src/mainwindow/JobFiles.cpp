// The station's job files: opening and saving whole jobs through the engine,
// the checks made before every save, the setup report's decision, older
// locked-job files and their backups, and the automatic handler's Sealbook
// auto files.

#include "mainwindow/JobFiles.h"

#include "automation/CJobControlImpl.h"
#include "mainwindow/BlackBoxLog.h"
#include "mainwindow/JobBackups.h"
#include "mainwindow/Station.h"
#include "engine/EngineCodes.h"
#include "platform/EngineCall.h"
#include "platform/LogText.h"
#include "platform/UiService.h"
#include "settings/ProgrammerClass.h"
#include "shell/CommandLine.h"
#include "shell/ShellUtilities.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

using enginecall::Try;
using Refresh = JobFiles::Host::Refresh;

namespace {

const QString kJobFilter = QStringLiteral("QX Job File (*.qx)|*.qx|All Files (*.*)|*.*");
const QString kSealbook = QStringLiteral("Sealbook");

bool AutomaticHandler(const ProgrammerClass& data)
{
    return data.udtHandlerType == 1 || data.udtHandlerType == 2;
}

// The handler's own settings an auto file sets (its places, marker and
// package), in the order the setup report lists them. Its panel's interval
// and marker lines have no put to restore them.
struct HandlerSetting
{
    const char* field; // the setup report's row
    QString (H950HdlrControl::*get)();
    void (H950HdlrControl::*put)(const QString&);
};
const HandlerSetting kAutoFileHandlerSettings[] = {
    {"Primary Source", &H950HdlrControl::PrimarySource, &H950HdlrControl::PrimarySource},
    {"Alternate Source", &H950HdlrControl::AlternateSource, &H950HdlrControl::AlternateSource},
    {"Primary Destination", &H950HdlrControl::PrimaryDestination, &H950HdlrControl::PrimaryDestination},
    {"Alternate Destination", &H950HdlrControl::AlternateDestination, &H950HdlrControl::AlternateDestination},
    {"Marker", &H950HdlrControl::Marker, &H950HdlrControl::Marker},
    {"Package", &H950HdlrControl::Package, &H950HdlrControl::Package},
};

} // namespace

JobFiles::JobFiles(Station& station, Host& host)
    : QXProgrammer(station.QXProgrammer),
      QXH950AutoHandler(station.QXH950AutoHandler),
      m_station(station),
      m_host(host)
{
}

ProgrammerClass& JobFiles::pgmrData()
{
    return m_station.pgmrData();
}

void JobFiles::HandlerBusy(bool busy)
{
    ProgrammerClass& data = pgmrData();
    if (busy) {
        if (AutomaticHandler(data))
            Try([&] { QXH950AutoHandler.EnableHandlerGui(false); });
        Try([&] { QXH950AutoHandler.HandlerFlag21(true); });
        return;
    }
    Try([&] { QXH950AutoHandler.HandlerFlag21(false); });
    if (AutomaticHandler(data)) {
        Try([&] { QXH950AutoHandler.EnableHandlerGui(true); });
        Try([&] { QXH950AutoHandler.HandlerMode(QXH950AutoHandler.HandlerMode()); });
    }
}

void JobFiles::LockWindow(WindowParts parts)
{
    // A run keeps the window as it set it (greyed, its Stop button live,
    // its own flags): a job file read or written meanwhile neither locks
    // nor unlocks it. The lock itself greys the Action button, which reads
    // as a run: once locked, a second lock only keeps it so.
    if (m_windowLocked || m_station.RunInProgress())
        return;
    m_windowLocked = true;
    m_host.EnableMenus(false);
    m_host.EnableOperations(false);
    if (parts == WindowParts::All)
        m_host.EnableOperationSettings(false);
}

void JobFiles::UnlockWindow(WindowParts parts)
{
    if (!std::exchange(m_windowLocked, false))
        return;
    m_host.EnableOperations(true);
    if (parts == WindowParts::All) {
        m_host.EnableOperationSettings(true);
        m_host.RefreshOperationWindow(Refresh::ButtonStates);
    }
    // The mode's table last, so that nothing unlocked above outlasts it.
    m_host.EnableMenus(true);
}

void JobFiles::LockForEngine(bool locked)
{
    if (!locked) {
        UnlockWindow(WindowParts::All);
        return;
    }
    LockWindow(WindowParts::All);
    m_host.RefreshOperationWindow(Refresh::OperationOptions);
}

// --- the one door of a job-file load ---

namespace {

// What each origin of a job-file load does around the engine's load: the
// rest (what is asked, told and written) follows from whether anyone is
// there to answer and from the mode the load is made in.
struct OriginRule
{
    JobFiles::Origin origin;
    bool handlerWaits = false;      // the automatic handler waits while it runs
    bool keepsFolder = false;       // the dialogs start in the job's folder next time
    bool tellsRefusalInBox = false; // a refusal is also shown (the operator chose the file)
};
const OriginRule kOriginRules[] = {
    {.origin = JobFiles::Origin::OperatorDialog, .handlerWaits = true, .keepsFolder = true, .tellsRefusalInBox = true},
    {.origin = JobFiles::Origin::CommandLine},
    {.origin = JobFiles::Origin::StartUpReload},
    {.origin = JobFiles::Origin::Client, .handlerWaits = true, .keepsFolder = true},
    {.origin = JobFiles::Origin::ClientJob},
    {.origin = JobFiles::Origin::Handler},
    {.origin = JobFiles::Origin::EngineRequest},
};

// Who asks for a load from each origin.
JobGuard::Asker AskerOf(JobFiles::Origin origin)
{
    using Origin = JobFiles::Origin;
    switch (origin) {
    case Origin::OperatorDialog: return JobGuard::Asker::Operator;
    case Origin::Client:
    case Origin::ClientJob: return JobGuard::Asker::Client;
    case Origin::CommandLine:
    case Origin::StartUpReload: return JobGuard::Asker::CommandLine;
    case Origin::Handler:
    case Origin::EngineRequest: return JobGuard::Asker::Request;
    }
    return JobGuard::Asker::Operator;
}

const OriginRule& RuleOf(JobFiles::Origin origin)
{
    for (const OriginRule& rule : kOriginRules) {
        if (rule.origin == origin)
            return rule;
    }
    return kOriginRules[0];
}

} // namespace

qint32 JobFiles::Load(Origin origin, const QString& file)
{
    // Decided once for the whole load, whichever step asks: whether anyone
    // is there to answer its boxes (the UI service knows: a client's call or
    // job on an unattended station has nobody), and the mode it is made in
    // (operator mode takes a job as it is and writes nothing).
    const LoadContext outer = m_load;
    const auto restore = qScopeGuard([&] {
        // What the engine logged of a load taken (or of a refusal told
        // without it) goes to the log once the load has ended.
        if (!outer.inDoor) {
            for (const QString& line : std::as_const(m_engineLines))
                WriteLogInfo(line, true);
            m_engineLines.clear();
        }
        m_load = outer;
    });
    m_load = LoadContext{};
    m_load.origin = origin;
    m_load.attended = Attended();
    m_load.operatorMode = pgmrData().bStartInOperatorMode;
    m_load.inDoor = true;
    // A whole job loaded is one change of the job, the job's name: what the
    // load writes into the engine is asked as that change, for its origin.
    // A client's job with its file, and the automatic handler's auto file,
    // load as their run's own set-up: the run was asked when it began.
    const bool runsOwn = origin == Origin::ClientJob || origin == Origin::Handler;
    const JobWriteDoor::Asking asking =
        runsOwn ? JobWriteDoor::Asking::OwnRun(AskerOf(origin)) : JobWriteDoor::Asking::Load(AskerOf(origin));

    switch (origin) {
    case Origin::CommandLine: return LoadNamedAtStart(file);
    case Origin::StartUpReload: return ReloadLastJob(file);
    case Origin::Handler: return LoadHandlersAutoFile(file);
    case Origin::OperatorDialog:
    case Origin::Client:
    case Origin::ClientJob:
    case Origin::EngineRequest: break;
    }
    return LoadWholeJob(file);
}

void JobFiles::ExecLoadJobCmd(qint32 useGiven, const QString& file, bool& ok)
{
    ok = Load(useGiven == 0 ? Origin::OperatorDialog : Origin::Client, useGiven == 0 ? QString() : file) == 0;
}

bool JobFiles::LoadJobForClient(const QString& file)
{
    return Load(Origin::Client, file) == 0;
}

qint32 JobFiles::LoadQxFileForClient(const QString& file)
{
    return Load(Origin::ClientJob, file);
}

void JobFiles::LoadQxFile(const QString& file, const QString& title, qint32& result)
{
    result = Load(title.isEmpty() ? Origin::EngineRequest : Origin::OperatorDialog, file);
}

void JobFiles::LoadCommandLineJobFile(const QString& file)
{
    Load(Origin::CommandLine, file);
}

void JobFiles::TellRefusal(const QString& file, const QString& reason)
{
    // One line per refused load, naming its file: a station running
    // unattended leaves a trace of which file failed.
    if (m_load.refusalTold)
        return;
    m_load.refusalTold = true;
    QStringList parts{QStringLiteral("Failed to load ") + logtext::Name(file) + QLatin1Char('.')};
    if (!reason.isEmpty())
        parts << reason;
    // The engine's own reason, in the same line: the file named once.
    if (const QString engine = TakeEngineReason(file); !engine.isEmpty() && engine != reason)
        parts << engine;
    m_refusal = parts.join(QLatin1Char(' '));
    m_host.StatusLine(m_refusal);
}

bool JobFiles::KeepEngineLogLine(const QString& text)
{
    if (!m_load.inDoor || m_load.refusalTold)
        return false;
    m_engineLines << text;
    return true;
}

QString JobFiles::TakeEngineReason(const QString& file)
{
    QStringList reasons;
    // The refusal names the file already: the engine's words that name it
    // again give way to the reason alone.
    const QString named[] = {QStringLiteral("The job ") + file + QStringLiteral(" was not loaded: "),
                             QStringLiteral("The Sealbook file was not opened: ")};
    for (QString line : std::as_const(m_engineLines)) {
        for (const QString& prefix : named) {
            if (!line.startsWith(prefix))
                continue;
            line = line.mid(prefix.size());
            if (!line.isEmpty())
                line[0] = line[0].toUpper();
            break;
        }
        reasons << line;
    }
    m_engineLines.clear();
    return reasons.join(QLatin1Char(' '));
}

bool JobFiles::TakeOlderAsItIs()
{
    if (!bOldSKJobFile && !bOldSKAutoFile)
        return false;
    if (!m_load.operatorMode)
        return false;
    // Operator mode writes no job file: no backup, no conversion; the
    // supervisor's next load converts it.
    QStringList files;
    if (bOldSKAutoFile)
        files << sOldSKAutoFile;
    if (bOldSKJobFile)
        files << sOldSKJobFile;
    for (const QString& older : std::as_const(files))
        m_host.StatusLine(QStringLiteral("The Sealbook file ") + older
                          + QStringLiteral(" is an older version. It was loaded as it is and will be converted when "
                                           "it is loaded in supervisor mode."));
    ForgetOlderFiles();
    return true;
}

qint32 JobFiles::LoadWholeJob(const QString& given)
{
    const OriginRule& rule = RuleOf(m_load.origin);
    if (rule.handlerWaits)
        HandlerBusy(true);
    QString file = given;
    if (m_load.origin == Origin::OperatorDialog && file.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("Open");
        request.filter = QtFileFilter(kJobFilter);
        request.initialDir = pgmrData().JobDialogFolder();
        file = Ui().GetOpenFileName(request);
        m_load.dialogShown = true;
    }
    // A load that names no file loads nothing and answers 0 (a client's job
    // then runs on the station's job); only the operator's cancelled dialog
    // answers that nothing was loaded.
    qint32 result = file.isEmpty() && m_load.dialogShown ? kNothingLoaded : 0;
    ProgrammerClass& data = pgmrData();
    QString loaded = file;
    bool backedUp = true;
    if (!loaded.isEmpty()) {
        bool runOption = false;
        Try([&] { runOption = QXProgrammer.RunOption60(); });
        Try([&] { QXProgrammer.RunOption60(false); });
        // The dialogs start in the job's folder next time; a load that
        // names no file title (the engine's request, a client's job) leaves
        // it empty.
        const QString oldDir = data.strJobDir;
        data.strJobDir = rule.keepsFolder ? QFileInfo(loaded).absolutePath() : QString();
        LockWindow(WindowParts::All);
        data.skType = 1;

        m_jobLoadRefusedUntouched = false;
        LoadJob(loaded, result);
        if (result == 150) {
            if (m_jobLoadRefusedUntouched) {
                // Refused, and the engine and the job's settings are as they
                // were: the station keeps its job.
                data.strJobDir = oldDir;
            } else {
                // Changed part-way with nothing to go back to (no device
                // was selected): back to the default configuration.
                data.strJobName.clear();
                m_host.RefreshOperationWindow(Refresh::Caption);
                Try([&] { m_host.ApplyDefaultConfiguration(true); });
            }
            TellRefusal(loaded);
            loaded.clear();
        }
        m_host.RefreshOperationWindow(Refresh::OperationSetting);
        UnlockWindow(WindowParts::All);
        Try([&] { QXProgrammer.RunOption60(runOption); });
        m_jobBackup.clear();
        if (!loaded.isEmpty() && !TakeOlderAsItIs())
            SKConversionPrompt(backedUp);
    }
    HandlerBusy(false);

    // The job is saved again at once, silently; not in operator mode, which
    // writes no job file, and not over an older file whose backup failed.
    if (!loaded.isEmpty() && backedUp && !m_load.operatorMode) {
        const QString backup = std::exchange(m_jobBackup, QString());
        SilentJobSave();
        // That save converted an older job: its box spoke of a later Save,
        // so the station says it is done, and where the older file is kept.
        if (!backup.isEmpty() && !bSKJobNeedsSave)
            m_host.StatusLine(QStringLiteral("The Sealbook file ") + loaded
                              + QStringLiteral(" was converted to the current version; the older version is kept in ")
                              + backup + QLatin1Char('.'));
    }
    return result;
}

qint32 JobFiles::LoadNamedAtStart(const QString& file)
{
    ProgrammerClass& data = pgmrData();
    // Opened once: a job is loaded from what this open read.
    qint32 opened = OpenJobFile(file);
    if (opened == JobLoadResult::OlderVersion)
        opened = 0;
    QString type;
    if (opened == 0)
        Try([&] {
            type = QXProgrammer.ReadSealbookValue(QStringLiteral("JobInfo"), QStringLiteral("QXType"), QString());
        });
    if (type != QLatin1String("SK"))
        CloseJobFile();
    if (opened != 0) {
        // One cause: the engine's, when it told one; else the station's own.
        QString reason = TakeEngineReason(file);
        if (reason.isEmpty()) {
            const QFileInfo info(file);
            reason = info.isFile() && info.isReadable()
                ? QStringLiteral("It is not a job file or the file is corrupted (%1).").arg(opened)
                : QStringLiteral("The file cannot be opened.");
        }
        TellRefusal(file, reason);
        return opened;
    }
    if (type == QLatin1String("SKAuto")) {
        data.skType = 2;
        if (!AutomaticHandler(data)) {
            Ui().MsgBox(
                QStringLiteral("This is a Sealbook File for auto handler. Please use File/Configure to switch to "
                               "H950 Mode and load the\r\nSealbook Auto file from the H950 handler window."),
                vb::vbCritical, QStringLiteral("Mode Error"));
            return -1;
        }
        m_host.StatusLine(QStringLiteral("Loading ") + logtext::Name(file) + QStringLiteral("..."));
        qint32 result = 0;
        LoadSKAutoFileCore(file, result, true);
        if (result != 0)
            TellRefusal(file);
        else
            m_host.StatusLine(logtext::Name(file) + QStringLiteral(" loaded."));
        // Converted once start-up is done (SKConversionPrompt), in
        // supervisor mode only.
        TakeOlderAsItIs();
        return result;
    }
    if (type == QLatin1String("SK")) {
        data.skType = 1;
        qint32 result = 0;
        // The window is held while the engine loads, as for every other
        // load: nothing of the operator's, a request's or a client's runs
        // under the job's setup report.
        LockWindow(WindowParts::All);
        LoadJob(file, result);
        UnlockWindow(WindowParts::All);
        if (result != 0)
            TellRefusal(file);
        TakeOlderAsItIs();
        return result;
    }
    TellRefusal(file,
                type.isEmpty() ? QStringLiteral("It names no job type.")
                               : QStringLiteral("Its job type \"") + type + QStringLiteral("\" is not known."));
    return -1;
}

qint32 JobFiles::ReloadLastJob(const QString& file)
{
    if (file.isEmpty()) {
        m_host.StatusLine(QStringLiteral("No job file was selected in previous launches! Cannot load any job!"));
        return kNothingLoaded;
    }
    // The engine's answer tells whether the job came back; an older one
    // came back too, as it is.
    const qint32 answer = LoadJobFile(file);
    if (answer != 0 && answer != JobLoadResult::OlderVersion) {
        TellRefusal(file);
        return answer;
    }
    m_host.StatusLine(QStringLiteral("Job ") + logtext::Name(file) + QStringLiteral(" loaded."));
    if (answer == JobLoadResult::OlderVersion) {
        RememberOlderJob(file);
        TakeOlderAsItIs();
    }
    return 0;
}

bool JobFiles::SaveJobForClient(const QString& file)
{
    // As a client's load does, its save asks the operator only on a station
    // whose operator answers the clients' boxes (the UI service says).
    m_unattendedSave = !Attended();
    const auto done = qScopeGuard([this] { m_unattendedSave = false; });
    bool ok = false;
    ExecSaveJobCmd(1, file, ok);
    return ok;
}

void JobFiles::JobSavingError(const QString& text)
{
    SaveBox(text, vb::vbCritical, QStringLiteral("Job Saving Error..."));
    bJobSaveSucceeded = false;
}

int JobFiles::SaveBox(const QString& text, int buttons, const QString& title)
{
    // A client's save on an unattended station waits for nobody.
    if (m_unattendedSave) {
        WriteLogInfo(QStringLiteral("Automation client's save: ")
                         + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")),
                     true);
        return vb::vbOK;
    }
    return AppMsgBox(text, buttons, title);
}

void JobFiles::SilentJobSave()
{
    Try([&] { QXProgrammer.JobLoadFlag144(true); });
    bool showErrors = true;
    Try([&] { showErrors = QXProgrammer.ShowErrorMessages(); });
    Try([&] { QXProgrammer.ShowErrorMessages(false); });
    m_silentJobSave = true;
    SaveJob();
    m_silentJobSave = false;
    Try([&] { QXProgrammer.ShowErrorMessages(showErrors); });
    Try([&] { QXProgrammer.JobLoadFlag144(false); });
}

qint32 JobFiles::OpenJobFile(const QString& file)
{
    CloseJobFile();
    qint32 opened = -1;
    Try([&] { opened = QXProgrammer.OpenSealbookFile(file); });
    if (opened == 0 || opened == JobLoadResult::OlderVersion) {
        m_openJob = file;
        m_openAnswer = opened;
    } else {
        Try([&] { QXProgrammer.CloseSealbookFile(); });
    }
    return opened;
}

void JobFiles::CloseJobFile()
{
    if (m_openJob.isEmpty())
        return;
    m_openJob.clear();
    Try([&] { QXProgrammer.CloseSealbookFile(); });
}

qint32 JobFiles::LoadJobFile(const QString& file)
{
    // Whether the file is of the older version, known before the engine
    // takes it: the lock such a file carries is checked while the engine
    // waits for the setup to be accepted (SealbookLoadingError), so that a
    // refusal leaves the engine's settings as they were. The engine's open
    // is the one read of the file; its load takes what the open read.
    const qint32 opened = m_openJob == file ? m_openAnswer : OpenJobFile(file);
    m_loadingOlder = opened == JobLoadResult::OlderVersion;
    m_setupRefused = false;
    m_loadUnderWay = true;
    m_refusal.clear();
    if (!m_load.inDoor)
        m_load.refusalTold = false;
    const auto loaded = qScopeGuard([this] {
        m_loadingOlder = false;
        m_setupRefused = false;
        m_loadUnderWay = false;
        CloseJobFile();
    });
    // Nothing was read: nothing is loaded, not even what the file may hold
    // by now.
    if (m_openJob != file) {
        m_jobLoadRefusedUntouched = true;
        TellRefusedLoad(file, opened);
        return opened == 0 ? -1 : opened;
    }
    qint32 code = -1;
    Try([&] { code = QXProgrammer.LoadJobFile(file); });
    // The engine has taken (and closed) the open file, or refused it.
    CloseJobFile();
    if (code != 0 && code != JobLoadResult::OlderVersion && m_jobLoadRefusedUntouched && !m_setupRefused)
        TellRefusedLoad(file, code);
    return code;
}

void JobFiles::TellRefusedLoad(const QString& file, qint32 code)
{
    // A data file linked to the job is named, as the operator can mend it;
    // any other refusal has its reason in the black-box log.
    QString reason;
    if (code == JobLoadResult::DataPatternFile)
        Try([&] { reason = QXProgrammer.ErrorMessageText(code); });
    // The engine's reason, when it gave one, is the real one: the guess
    // is only for a refusal it did not explain.
    if (reason.isEmpty() && m_engineLines.isEmpty())
        reason = QStringLiteral("It is not a job file or the file is corrupted.");
    TellRefusal(file, reason);
    // The operator who chose the file in the dialog is told in a box too.
    if (m_load.dialogShown && RuleOf(m_load.origin).tellsRefusalInBox && m_load.attended)
        AppMsgBox(m_refusal, vb::vbCritical, QStringLiteral("Job Loading Error"));
}

template <class Copy>
void JobFiles::JobFields::Pairs(ProgrammerClass& data, JobFields& kept, Copy copy)
{
    copy(data.strDeviceName, kept.deviceName);
    copy(data.strDeviceSize, kept.deviceSize);
    copy(data.strDevicePackage, kept.devicePackage);
    copy(data.lngDeviceSize, kept.deviceSizeBytes);
    copy(data.blnDeviceSelected, kept.deviceSelected);
    copy(data.strFileName, kept.fileName);
    copy(data.strFilePath, kept.filePath);
    copy(data.strFileDrive, kept.fileDrive);
    copy(data.strDisplayedFileName, kept.displayedFileName);
    copy(data.dtmFileDate, kept.fileDate);
    copy(data.lngFileSize, kept.fileSize);
    copy(data.udtCSumMethod, kept.checksumMethod);
    copy(data.udtCSumType, kept.checksumType);
    copy(data.udtRadix, kept.radix);
    copy(data.bClearBeforeRead, kept.clearBeforeRead);
    copy(data.lngLowAddrLoad, kept.lowLoad);
    copy(data.lngHighAddrLoad, kept.highLoad);
    copy(data.lngBufLoadAddr, kept.bufferLoad);
    copy(data.lngPosSingle, kept.positionSingle);
    copy(data.lngBankSingle, kept.bankSingle);
    copy(data.blnBufferEmpty, kept.bufferEmpty);
    copy(data.blnFileLoaded, kept.fileLoaded);
    copy(data.strJobName, kept.jobName);
    copy(data.strJobNote, kept.jobNote);
    copy(data.strSKAutoNote, kept.autoNote);
    copy(data.bDataPatternLinkedToSKFile, kept.linked);
    copy(data.bVerifyChecksum, kept.verifyChecksum);
}

JobFiles::JobFields JobFiles::JobFields::Of(ProgrammerClass& data)
{
    JobFields kept;
    Pairs(data, kept, [](const auto& live, auto& field) { field = live; });
    return kept;
}

void JobFiles::JobFields::PutInto(ProgrammerClass& data) const
{
    JobFields kept = *this;
    Pairs(data, kept, [](auto& live, const auto& field) { live = field; });
}

void JobFiles::LoadJob(const QString& file, qint32& result)
{
    ProgrammerClass& data = pgmrData();
    bOldSKJobFile = false;
    const QString oldName = data.strJobName;
    const JobFields before = JobFields::Of(data);
    const std::function<void()> putBackBufferView = m_host.KeepBufferView();
    // The load's own name (a load is that change, asked as it began).
    if (const JobGuard::Verdict verdict = m_station.SetJobName(file); verdict != JobGuard::Verdict::Allowed) {
        m_host.StatusLine(QStringLiteral("Load Job refused: ") + JobGuard::Reason(verdict));
        result = 150;
        return;
    }
    m_jobLoadRefusedUntouched = false;
    qint32 code = LoadJobFile(data.strJobName);
    // Refused, and the engine's side is as it was (refused at once, or put
    // back after a refusal part-way): so is the station's, none of it read
    // back from the engine, whatever the load's events had changed.
    if (code != 0 && code != 50 && m_jobLoadRefusedUntouched) {
        result = 150;
        before.PutInto(data);
        m_host.RefreshOperationWindow(Refresh::DeviceConfigureOptions);
        m_host.RefreshOperationWindow(Refresh::DisplayInfo);
        putBackBufferView();
        m_host.RefreshOperationWindow(Refresh::Caption);
        return;
    }
    const bool older = code == 50;
    if (older) {
        RememberOlderJob(file);
        code = 0;
    }
    Try([&] { QXProgrammer.JobCall275(qint16(older ? 0 : 1)); });
    Try([&] { data.bVerifyChecksum = QXProgrammer.SealbookSetting81(); });
    m_host.RefreshOperationWindow(Refresh::DeviceConfigureOptions);
    Try([&] { data.lngFileSize = QXProgrammer.BufferSize(); });
    m_host.RefreshOperationWindow(Refresh::DisplayInfo);
    Try([&] { data.bDataPatternLinkedToSKFile = QXProgrammer.ThreadCommObject(); });
    result = code != 0 ? 150 : 0;
    // A refused job does not take the name of the current one; a job taken
    // is named in the caption at once, whichever path loaded it.
    if (result != 0) {
        data.strJobName = oldName;
        return;
    }
    m_host.RefreshOperationWindow(Refresh::Caption);
    // The job taken is the job: a client's parameters set for the one before
    // are not refreshed onto it.
    CJobControlImpl::Instance().DropSettingsRefresh();
}

void JobFiles::SaveJobPositionAndBank()
{
    qint32 setMode = 0;
    Try([&] { setMode = QXProgrammer.SetMode(); });
    if (setMode == 1) {
        Try([&] { QXProgrammer.CurrentDataPosition(0); });
        Try([&] { QXProgrammer.CurrentBank(0); });
        return;
    }
    const qint32 position = std::max(0, m_host.DataPositionIndex());
    const qint32 bank = std::max(0, m_host.BankIndex());
    Try([&] { QXProgrammer.CurrentDataPosition(position); });
    Try([&] { QXProgrammer.CurrentBank(bank); });
}

bool JobFiles::SaveJobTo(const QString& file)
{
    LockForEngine(true);
    // The job stores the verify-checksum setting the station holds, the one
    // the save's question shows.
    Try([&] { QXProgrammer.SealbookSetting81(pgmrData().bVerifyChecksum); });
    bJobSaveSucceeded = true;
    qint32 code = -1;
    Try([&] { code = QXProgrammer.SaveJobFile(file); });
    const bool ok = code == 0 && bJobSaveSucceeded;
    LockForEngine(false);
    return ok;
}

void JobFiles::SaveJob()
{
    ProgrammerClass& data = pgmrData();
    // The job file takes the job's note history, also when the job is saved
    // on the way to (or after loading) an auto file.
    const qint32 oldType = data.skType;
    data.skType = 1;
    const auto restoreType = qScopeGuard([&] { data.skType = oldType; });
    // The save that follows a load is silent: no buffer-source check, no note.
    const bool silent = m_silentJobSave;
    bool refused = false;
    IsJobSaveRefused(!silent, refused);
    if (refused)
        return;

    QString extra;
    Try([&] { extra = QXProgrammer.DeviceConfigValue(QStringLiteral("EXTRA_CMDS")); });
    if (!extra.isEmpty() && extra.contains(QLatin1String("CMD_NOCHIP"))) {
        Ui().MsgBox(QStringLiteral("Cannot save the job. Special configure is not supported in Sealbook."),
                    vb::vbCritical, QStringLiteral("Error"));
        return;
    }

    HandlerBusy(true);
    SaveJobPositionAndBank();
    bool saved = false;
    if (!data.strJobName.isEmpty()) {
        const bool noted = silent || m_host.AskSaveNote(1, Host::NoteWindow::Save);
        if (noted)
            saved = SaveJobTo(data.strJobName);
        HandlerBusy(false);
    } else {
        HandlerBusy(false);
        bool ok = false;
        ExecSaveJobCmd(0, QString(), ok);
        saved = ok;
    }
    // An older file counts as converted only once it was saved.
    if (saved)
        bSKJobNeedsSave = false;
}

void JobFiles::ExecSaveJobCmd(qint32 useGiven, const QString& file, bool& ok)
{
    ok = false;
    ProgrammerClass& data = pgmrData();
    data.skType = 1;
    bool refused = false;
    IsJobSaveRefused(true, refused);
    if (refused)
        return;

    if (data.bRemindToVerifyChecksum) {
        const QString text = data.bVerifyChecksum
            ? QStringLiteral("The verify checksum is enabled. Do you want to continue to save the job?")
            : QStringLiteral("The verify checksum is disabled. Do you want to continue to save the job?");
        if (SaveBox(text, vb::vbYesNo + vb::vbQuestion, QStringLiteral("Verify Checksum")) == vb::vbNo)
            return;
    }

    HandlerBusy(true);
    SaveJobPositionAndBank();
    QString name = file;
    if (useGiven == 0) {
        FileDialogRequest request;
        request.title = QStringLiteral("Save Job As");
        request.filter = QtFileFilter(kJobFilter);
        request.initialDir = data.JobDialogFolder();
        request.defaultExtension = QStringLiteral("qx"); // Load Job lists *.qx
        name = Ui().GetSaveFileName(request);
    }

    if (!name.isEmpty()) {
        const QString oldName = data.strJobName;
        const QString oldDir = data.strJobDir;
        if (const JobGuard::Verdict verdict = m_station.SetJobName(name); verdict != JobGuard::Verdict::Allowed) {
            m_host.StatusLine(QStringLiteral("Save Job As refused: ") + JobGuard::Reason(verdict));
            HandlerBusy(false);
            return;
        }
        data.strJobDir = QFileInfo(name).absolutePath();
        bool noted = true;
        if (useGiven != 1)
            noted =
                m_host.AskSaveNote(1, data.strJobNote.isEmpty() ? Host::NoteWindow::Save : Host::NoteWindow::SaveAs);
        if (noted) {
            CreateDirectoryPath(data.strJobDir);
            // The engine hears of the new job once the window is locked
            // and has handed it the window's options.
            LockForEngine(true);
            Try([&] { QXProgrammer.JobCall275(qint16(3)); });
            ok = SaveJobTo(name);
        }
        // The new name holds only once the job was saved under it.
        if (!ok) {
            data.strJobName = oldName;
            data.strJobDir = oldDir;
        }
    }

    m_host.RefreshOperationWindow(Refresh::CaptionWithVersion);
    HandlerBusy(false);
    if (ok)
        bSKJobNeedsSave = false;
}

void JobFiles::IsJobSaveRefused(bool checkBuffer, bool& refused)
{
    refused = true;
    const ProgrammerClass& data = pgmrData();
    if (checkBuffer) {
        const QString info = m_host.BufferInfo();
        if (info.contains(QLatin1Char('>')) && info.contains(QLatin1Char('<'))) {
            SaveBox(QStringLiteral("Please save the buffer to a file and then save the job again."), vb::vbCritical,
                    kSealbook);
            return;
        }
    }
    if (!data.blnDeviceSelected) {
        SaveBox(QStringLiteral("No device has been selected. You must select a device before saving a job!"),
                vb::vbCritical, QStringLiteral("Sealbook Failure"));
        return;
    }
    bool incompatible = false;
    Try([&] { incompatible = QXProgrammer.JobValue325(); });
    if (incompatible) {
        SaveBox(QStringLiteral("Cannot save the job.  The buffer file type is incompatible with the file type required "
                               "by the algorithm."),
                vb::vbCritical, kSealbook);
        return;
    }
    bool ok = true;
    CheckLinkedDataPattern(ok);
    if (!ok)
        return;
    Try([&] { QXProgrammer.SetDataPatternLinked(pgmrData().bDataPatternLinkedToSKFile); });
    refused = false;
}

void JobFiles::CheckLinkedDataPattern(bool& ok)
{
    ok = true;
    ProgrammerClass& data = pgmrData();
    if (!data.bDataPatternLinkedToSKFile)
        return;
    if (data.strFileName.isEmpty() || !QFileInfo::exists(data.strFilePath + data.strFileName)) {
        SaveBox(QStringLiteral("Data pattern file does not exist.  To save a Sealbook file with an externally linked "
                               "data pattern, please save the buffer to a file and then save the Job."),
                vb::vbCritical, kSealbook);
        ok = false;
        return;
    }
    bool linkable = false;
    Try([&] { linkable = QXProgrammer.JobValue1004(); });
    if (linkable) {
        if (m_host.BufferDirty()) {
            SaveBox(QStringLiteral("The contents of the data buffer have been modified but have not been saved to the "
                                   "currently selected data pattern file:")
                        + QStringLiteral("\r\n") + data.FullDataBufferPath() + QStringLiteral("\r\n")
                        + QStringLiteral("Therefore the data buffer data does not match the data stored in the data "
                                         "pattern file that will be externally linked to the job being saved. Please "
                                         "save the buffer to the data pattern file and then save the job again."),
                    vb::vbCritical, kSealbook);
            ok = false;
        }
        return;
    }
    if (SaveBox(QStringLiteral("The currently selected data patterns file type does not support external linking to "
                               "Sealbook files. This feature will be turned off and the data pattern will be stored "
                               "internally in the Sealbook file. Would you like to continue saving the job?"),
                vb::vbYesNo + vb::vbQuestion, kSealbook)
        == vb::vbNo)
        ok = false;
    data.bDataPatternLinkedToSKFile = false;
}

void JobFiles::ShowJobReport(qint32 type, bool showQXJobPage, bool jobError, bool& accepted)
{
    bool showErrors = true;
    Try([&] { showErrors = QXProgrammer.ShowErrorMessages(); });
    if (!showErrors) {
        // Nobody to ask: a sound job is taken, a damaged one is not.
        accepted = !jobError;
        return;
    }
    const ProgrammerClass& data = pgmrData();
    Report report;
    report.skType = data.skType;
    report.jobError = jobError;
    report.showQXJobPage = showQXJobPage;
    if (type == 1 || type == 2) {
        QString checksum;
        Try([&] { checksum = QXProgrammer.ChecksumText(); });
        report.rows.append({QStringLiteral("Buffer File Name"), data.strFileName + QStringLiteral(" "), 1});
        report.rows.append({QStringLiteral("Checksum"), checksum + QStringLiteral(" "), 1});
        report.rows.append({QStringLiteral("Device Name"), data.strDeviceName + QStringLiteral(" "), 1});
        report.rows.append({QStringLiteral("Note"), data.strJobNote, 1});
    }
    if (type == 2) {
        report.rows.append({QStringLiteral("SK File Name"), data.strJobName, 2});
        // Named once, as the main window's load does (a member pointer on the
        // reference member inside the lambda read a wrong object under the
        // sanitizer build).
        H950HdlrControl& handler = QXH950AutoHandler;
        for (const HandlerSetting& setting : kAutoFileHandlerSettings) {
            QString value;
            Try([&handler, &value, m = setting.get] { value = (handler.*m)(); });
            report.rows.append({QString::fromLatin1(setting.field), value, 2});
        }
        report.rows.append({QStringLiteral("Note"), data.strSKAutoNote + QStringLiteral(" "), 2});
    }
    if (!m_load.attended) {
        // An automation client's load waits for nobody: a sound setup is
        // taken without the window, and what was taken is logged.
        accepted = !jobError;
        QStringList rows;
        for (const ReportRow& row : report.rows)
            rows << row.field + QStringLiteral(": ") + row.value.trimmed();
        WriteLogInfo((accepted ? QStringLiteral("Job setup accepted for an automation client (")
                               : QStringLiteral("Job setup refused for an automation client ("))
                         + data.strJobName + QStringLiteral("): ") + rows.join(QStringLiteral("; ")),
                     true);
        return;
    }
    accepted = m_host.ConfirmJobReport(report);
}

void JobFiles::SealbookLoadingError(qint32& result, qint32 type)
{
    ProgrammerClass& data = pgmrData();
    qint32 code = 0;
    Try([&] { code = QXProgrammer.SealbookErrorCode(); });
    Try([&] { lSKCRC = QXProgrammer.SealbookLoadValue111(); });
    Try([&] { QXProgrammer.SealbookErrorReset(true); });

    // A setup refused here is cleared; the engine then puts back the job the
    // station had before the load, and the load (LoadJob) the station's own
    // settings.
    bool intact = true;
    if (data.skType == 2 && lSKCRC != lSKAutoStoredCRC && (lSKCRC ^ code) != lSKAutoStoredCRC) {
        m_host.ClearDataBuffer();
        const QString text =
            QStringLiteral("The integrity check failed. The manual handler job file is invalid or corrupted.");
        if (!m_load.attended)
            WriteLogInfo(text, true);
        else
            Ui().MsgBox(text, vb::vbCritical, QStringLiteral("Sealbook Loading Error"));
        m_host.StatusLine(text);
        Try([&] { QXProgrammer.SealbookErrorReset(false); });
        intact = false;
    }

    // An older job's lock before its report: the setup is refused at once.
    if (intact && m_loadingOlder && !OlderLockOpened()) {
        m_host.ClearDataBuffer();
        result = 1;
        m_setupRefused = true;
        return;
    }

    // The operator confirms the setup on the job setup report; a file that
    // failed its integrity check can only be refused there. The report is
    // of the job's kind, unless the job is one for the manual handler: then
    // of the kind of file the engine says it loaded.
    bool accepted = false;
    ShowJobReport(data.skType != 1 ? data.skType : type, true, !intact, accepted);
    if (!accepted)
        m_host.ClearDataBuffer();
    result = accepted ? 0 : 1;
    m_setupRefused = !accepted;
}

bool JobFiles::OlderLockOpened()
{
    // An older file's seal has no key, so anyone can change the file and
    // seal it again: the lock it carries holds only with its password.
    bool locked = false;
    Try([&] { locked = QXProgrammer.HasSealbookPassword(); });
    if (!locked)
        return true;
    // Nobody there can give the password: the load is refused, not held.
    if (!m_load.attended) {
        WriteLogInfo(QStringLiteral("The older Sealbook file ") + pgmrData().strJobName
                         + QStringLiteral(" is locked and an automation client cannot give its password. "
                                          "The job was not loaded."),
                     true);
        return false;
    }
    QString password;
    bool right = false;
    if (m_host.AskSupervisorPassword(password))
        Try([&] { right = QXProgrammer.CheckSealbookPassword(password); });
    if (!right)
        Ui().MsgBox(QStringLiteral("The older Sealbook file is locked and its password was not given. "
                                   "The job was not loaded."),
                    vb::vbCritical, kSealbook);
    return right;
}

void JobFiles::SKConversionPrompt()
{
    bool done = false;
    SKConversionPrompt(done);
}

void JobFiles::SKConversionPrompt(bool& done)
{
    if (!bOldSKJobFile && !bOldSKAutoFile) {
        done = true;
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    auto part = [&](const QString& file, const QString& howTo) {
        return QStringLiteral("The ' ") + QFileInfo(file).fileName() + QStringLiteral(" ' ")
            + QStringLiteral("Sealbook file is an older version.") + crlf
            + QStringLiteral("A backup of this file will be saved.") + crlf + howTo;
    };
    QStringList parts;
    if (bOldSKJobFile)
        parts << part(
            sOldSKJobFile,
            QStringLiteral("To convert to the current version, select Save or SaveAs from the Sealbook menu."));
    if (bOldSKAutoFile)
        parts << part(sOldSKAutoFile,
                      QStringLiteral("To convert to the current version, click Save or SaveAs in the handler window."));
    // A client's load tells it in the log: no box waits for an answer.
    if (!m_load.attended)
        WriteLogInfo(parts.join(QStringLiteral(" ")).replace(crlf, QStringLiteral(" ")), true);
    else
        Ui().MsgBox(parts.join(crlf + crlf), vb::vbInformation, QString());

    bool ok = false;
    BackUpOlderSKFiles(ok);
    done = ok;
    if (ok)
        bSKJobNeedsSave = bOldSKJobFile;
    ForgetOlderFiles();
}

QByteArray JobFiles::LoadedFileBytes()
{
    // An older file is backed up from the bytes its load read, never by
    // reading it again: what was loaded is what is kept.
    QByteArray bytes;
    Try([&] { bytes = QXProgrammer.SealbookFileBytes().toByteArray(); });
    return bytes;
}

void JobFiles::RememberOlderJob(const QString& file)
{
    sOldSKJobFile = file;
    bOldSKJobFile = true;
    m_oldJobBytes = LoadedFileBytes();
}

void JobFiles::ForgetOlderFiles()
{
    bOldSKJobFile = false;
    bOldSKAutoFile = false;
    m_oldJobBytes.clear();
    m_oldAutoBytes.clear();
}

void JobFiles::BackUpOlderSKFiles(bool& ok)
{
    ok = false;
    m_backupFailure.clear();
    bool failed = false;
    if (bOldSKJobFile) {
        failed = true;
        bool backedUp = false;
        if (!sOldSKJobFile.isEmpty())
            BackUpFile(sOldSKJobFile, m_oldJobBytes, backedUp);
        failed = !backedUp;
        if (backedUp)
            m_jobBackup = jobbackups::MakeBackupName(sOldSKJobFile);
    }
    if (bOldSKAutoFile && !failed) {
        failed = true;
        bool backedUp = false;
        if (!sOldSKAutoFile.isEmpty())
            BackUpFile(sOldSKAutoFile, m_oldAutoBytes, backedUp);
        failed = !backedUp;
    }
    if (!failed) {
        ok = true;
        return;
    }
    // A client's load waits for nobody: the failure goes to the log, with
    // its cause.
    if (!m_load.attended)
        WriteLogInfo(QStringLiteral("Could not back up older version of Sealbook! (automation client's load)")
                         + (m_backupFailure.isEmpty() ? QString() : QStringLiteral(" ") + m_backupFailure),
                     true);
    else
        Ui().MsgBox(QStringLiteral("\t!Error!\r\nCould not back up older version of Sealbook!"), vb::vbCritical,
                    QString());
    // Nothing re-saves a file whose backup failed: the original stays as it is.
    ForgetOlderFiles();
}

void JobFiles::BackUpFile(const QString& file, const QByteArray& bytes, bool& ok)
{
    const QString backup = jobbackups::MakeBackupName(file);
    m_backupFailure.clear();
    // Nothing read (the engine kept no bytes of it): nothing to back up, and
    // the file is not read again to make one.
    ok = !backup.isEmpty() && !bytes.isEmpty();
    if (!ok)
        return;
    const auto failed = [&](const QString& reason) {
        ok = false;
        m_backupFailure = QStringLiteral("The backup ") + backup + QStringLiteral(" of ") + file
            + QStringLiteral(" could not be written: ") + reason;
        m_host.StatusLine(m_backupFailure);
    };
    // Only a regular file of that name is a backup already there: a FIFO, a
    // device, a folder or a link in its place is none, and nothing is
    // converted without one.
    QString refusal;
    const jobbackups::Present there = jobbackups::WhatIsAt(backup, refusal);
    if (there == jobbackups::Present::Other) {
        failed(refusal);
        return;
    }
    const bool exists = there == jobbackups::Present::Backup;
    bool write = true;
    if (exists && !m_load.attended) {
        // A client's load waits for nobody: the backup already there is
        // kept, as it is the one that loses nothing.
        WriteLogInfo(file + QStringLiteral(" backup already exists (") + backup
                         + QStringLiteral("): kept for an automation client's load, not overwritten."),
                     true);
        write = false;
    } else if (exists) {
        if (Ui().MsgBox(file + QStringLiteral(" backup already exists!\r\n\t   Overwrite?"), vb::vbYesNo, QString())
            == vb::vbNo) {
            write = false;
        } else if (jobbackups::IsReadOnly(backup) && QFileInfo(backup).isFile()) {
            Ui().MsgBox(backup + QStringLiteral(" is Read-Only and cannot be overwritten."), vb::vbOKOnly, QString());
            write = false;
        }
    }
    if (!write)
        return;
    // A backup that could not be written is a failed backup, told with its
    // reason, not a silent success.
    QString error;
    ok = jobbackups::WriteBackup(backup, bytes, error);
    if (!ok)
        failed(error);
}

void JobFiles::LoadSKAutoFile(const QString& file, qint32& result)
{
    result = Load(Origin::Handler, file);
}

qint32 JobFiles::LoadHandlersAutoFile(const QString& file)
{
    qint32 result = -1;
    LoadSKAutoFileCore(file, result, true);
    // Converted and saved again only once loaded: else the engine's state
    // would be written over the job just refused, and a refused older file
    // would be backed up as if it were taken.
    if (result != 0) {
        ForgetOlderFiles();
        TellRefusal(file);
        return result;
    }
    // Operator mode takes the files as they are and writes nothing.
    if (TakeOlderAsItIs() || m_load.operatorMode)
        return result;
    SKConversionPrompt();
    SilentJobSave();
    return result;
}

void JobFiles::LoadSKAutoFileCore(const QString& file, qint32& result, bool bOpen)
{
    ProgrammerClass& data = pgmrData();
    const QString jobInfo = QStringLiteral("JobInfo");
    result = 0;
    // A refused auto file leaves the note of the one loaded before.
    const QString oldAutoNote = data.strSKAutoNote;
    const auto keepNote = qScopeGuard([&] {
        if (result != 0)
            data.strSKAutoNote = oldAutoNote;
    });
    if (bOpen) {
        result = -1;
        Try([&] { result = QXProgrammer.OpenSealbookFile(file); });
        if (result == 50) {
            sOldSKAutoFile = file;
            bOldSKAutoFile = true;
            m_oldAutoBytes = LoadedFileBytes();
            result = 0;
        }
    }
    // A file that is no auto file, or cannot be opened, leaves the buffer
    // and the job alone.
    if (result != 0)
        return;

    QString name;
    QString type;
    Try([&] { type = QXProgrammer.ReadSealbookValue(jobInfo, QStringLiteral("QXType"), QString()); });
    if (type != QLatin1String("SKAuto")) {
        Ui().MsgBox(QStringLiteral("This is not an Auto Handler Job file. Please reselect the file."), vb::vbCritical,
                    QStringLiteral("File Type Error"));
        result = -1;
        Try([&] { QXProgrammer.CloseSealbookFile(); });
        return;
    }
    LockForEngine(true);
    qint32 status = -1;
    QString note;
    Try([&] { note = QXProgrammer.ReadSealbookValue(jobInfo, QStringLiteral("Note"), QString(), qint32(2), status); });
    if (status == 0)
        data.strSKAutoNote = note;
    status = -1;
    Try([&] {
        name = QXProgrammer.ReadSealbookValue(jobInfo, QStringLiteral("SKFileName"), QString(), qint32(2), status);
    });
    // A refused auto file leaves the handler's settings as they were, as it
    // leaves the engine's and the station's.
    H950HdlrControl& handler = QXH950AutoHandler;
    QStringList handlerBefore;
    for (const HandlerSetting& setting : kAutoFileHandlerSettings) {
        QString value;
        Try([&] { value = (handler.*setting.get)(); });
        handlerBefore << value;
    }
    const auto putBackHandler = qScopeGuard([&] {
        if (result == 0)
            return;
        qsizetype i = 0;
        for (const HandlerSetting& setting : kAutoFileHandlerSettings) {
            const QString& value = handlerBefore.at(i++);
            Try([&] { (handler.*setting.put)(value); });
        }
    });
    if (status == 0) {
        result = -1;
        Try([&] { result = QXH950AutoHandler.SealbookAutoValue58(); });
        if (result == 0 && !gCmdLineJobFile.isEmpty())
            Try([&] { QXH950AutoHandler.SealbookFileName(gCmdLineJobFile); });
    }
    LockForEngine(false);
    bool sound = false;
    Try([&] { sound = QXProgrammer.SealbookAutoValue110(); });
    if (!sound)
        result = -1;
    Try([&] { lSKAutoStoredCRC = QXProgrammer.SealbookLoadValue111(); });
    Try([&] { QXProgrammer.CloseSealbookFile(); });

    if (name.isEmpty() || result != 0) {
        m_host.ClearDataBuffer();
        if (result == 0)
            result = -1;
        return;
    }
    LockForEngine(true);
    qint32 r = 0;
    data.skType = 2;
    LoadJob(name, r);
    result = r == 150 ? -1 : 0;
    m_host.RefreshOperationWindow(Refresh::OperationSetting);
    LockForEngine(false);
}

void JobFiles::SaveSKAutoFile(const QString& file, qint32& result, bool bNoNotePrompt)
{
    result = -1;
    // In operator mode no file of the job is written, whoever asks (the
    // automatic handler asks in its own session, so only the mode counts).
    JobGuard::State state = m_station.Guard().Now();
    state.runGoing = false;
    const JobGuard::Verdict verdict =
        JobGuard::Decide(JobGuard::Change::JobFileWritten, JobGuard::Asker::Request, state);
    if (verdict != JobGuard::Verdict::Allowed) {
        const QString line =
            QStringLiteral("The auto file ") + file + QStringLiteral(" was not written: ") + JobGuard::Reason(verdict);
        // One status line, which the black-box log takes too.
        m_host.StatusLine(line);
        return;
    }
    ProgrammerClass& data = pgmrData();
    data.skType = 2;
    const QString name = data.strJobName;
    bool jobKnown = false;
    Try([&] { jobKnown = QXProgrammer.SealbookAutoValue112(); });
    if (!jobKnown || name.isEmpty()) {
        Ui().MsgBox(QStringLiteral("To save an autohandler Sealbook File, a manual handler Sealbook must be "
                                   "loaded/saved first."),
                    vb::vbCritical, QStringLiteral("Saving Error"));
        return;
    }
    if (bSKJobNeedsSave) {
        Ui().MsgBox(QStringLiteral("Because an older version of the Sealbook was detected,\r\nthe ") + name
                        + QStringLiteral(" file will be saved before continuing."),
                    vb::vbInformation, QString());
        SaveJob();
        data.skType = 2;
        if (bSKJobNeedsSave) {
            Ui().MsgBox(QStringLiteral("\t!Error!\r\nThe ") + name
                            + QStringLiteral(" file was NOT saved.\r\nCannot save ") + file + QStringLiteral(" until ")
                            + name + QStringLiteral("is saved first."),
                        vb::vbCritical, QFileInfo(file).fileName());
            return;
        }
    }
    if (!bNoNotePrompt
        && !m_host.AskSaveNote(2, data.strSKAutoNote.isEmpty() ? Host::NoteWindow::Save : Host::NoteWindow::SaveAs))
        return;
    LockWindow(WindowParts::MenusAndOperations);
    Try([&] { result = QXProgrammer.CreateSealbookFile(file); });
    if (result == 0) {
        QString value = name;
        qint32 status = -1;
        Try([&] {
            result = QXProgrammer.WriteSealbookValue(QStringLiteral("JobInfo"), QStringLiteral("SKFileName"), QString(),
                                                     value, qint32(2), status);
        });
        if (result == 0)
            Try([&] { result = QXH950AutoHandler.SealbookAutoValue59(); });
    }
    // A created file is always closed.
    Try([&] { QXProgrammer.CloseSealbookFile(); });
    UnlockWindow(WindowParts::MenusAndOperations);
}
