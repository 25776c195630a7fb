#include "CJobControl.h"

#include "AutomationHost.h"
#include "CJobControlImpl.h"
#include "CQxProgrammerData.h"
#include "ClientFileName.h"
#include "platform/AutomationError.h"
#include "platform/EngineCall.h"
#include "platform/RegularFile.h"

#include <QFileInfo>

namespace {
const QString kSource = QStringLiteral("CJobControl");
constexpr int kMaxManualQuantity = 65535;

// Why a file could not be saved at path, as far as the name and its folder
// tell (the handler answers only that it failed); "" when they tell nothing.
QString SaveCause(const QString& path)
{
    if (const QString kind = regularfile::RefusalOf(path); !kind.isEmpty())
        return kind;
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return QStringLiteral("its folder does not exist");
    if (!folder.isDir())
        return QStringLiteral("its folder is not a folder");
    if (!folder.isWritable())
        return QStringLiteral("its folder cannot be written");
    return QString();
}
} // namespace

CJobControl::CJobControl(QObject* parent)
    : AutomationObject(parent)
{
    CJobControlImpl& impl = CJobControlImpl::Instance();
    impl.Initialize();
    impl.Attach(this);
    // Only the object whose BeginJob began the job hears its end.
    connect(&impl, &CJobControlImpl::NotifyJobComplete, this, [this](qint32 result) {
        if (CJobControlImpl::Instance().NotifyTarget() == this)
            emit NotifyJobComplete(result);
    });
    AutomationHost* host = Host();
    m_started = host && host->EnsureMainWindow(false);
    if (m_started) {
        enginecall::Try([&] { host->SetGuiReady(true); });
        enginecall::Try([&] { host->AttachJobControl(); });
    }
}

CJobControl::~CJobControl()
{
    CJobControlImpl::Instance().Release(this);
}

bool CJobControl::IsFileType(int lType)
{
    return (lType >= 0 && lType <= 17) || lType == 255;
}

template <class F>
bool CJobControl::Guard(F&& f)
{
    try {
        f();
        return true;
    } catch (const AutomationError& error) {
        Fail(automationerrors::ForAutomation(error));
        return false;
    }
}

bool CJobControl::RaiseJobControlError(bool ok, qint32 code, const QString& text)
{
    if (ok)
        return true;
    if (AutomationHost* host = Host())
        host->OperationStatusText(QStringLiteral("CJobControl Error: ") + text);
    Fail(automationerrors::ForCode(code, kSource, text));
    return false;
}

bool CJobControl::RequireFileExists(const QString& sPath)
{
    if (!RequireClientFileName(sPath, automationerrors::kFileNotFound))
        return false;
    // A name that stands for a FIFO, a device or a directory is told with
    // its kind, so the client learns why.
    const QString kind = regularfile::RefusalOf(sPath);
    return RaiseJobControlError(kind.isEmpty() && QFileInfo(sPath).isFile(), automationerrors::kFileNotFound,
                                QStringLiteral("The file ") + clientfile::Shown(sPath)
                                    + QStringLiteral(" could not be accessed")
                                    + (kind.isEmpty() ? QString() : QStringLiteral(": ") + kind) + QLatin1Char('.'));
}

bool CJobControl::RequireClientFileName(const QString& sPath, qint32 code)
{
    const QString refusal = clientfile::Refusal(sPath);
    return RaiseJobControlError(refusal.isEmpty(), code, refusal);
}

bool CJobControl::RequireAutoHandlerMode()
{
    AutomationHost* host = Host();
    return RaiseJobControlError(host && host->HandlerType() != 0, automationerrors::kAutoHandlerModeRequired,
                                QStringLiteral("This method requires Tarvo to be in Autohandler mode."));
}

bool CJobControl::RequireSupervisorMode(JobGuard::Change change)
{
    AutomationHost* host = Host();
    const JobGuard::State state = host ? host->GuardNow() : JobGuard::State{};
    return RaiseJobControlError(JobGuard::Decide(change, JobGuard::Asker::Client, state) != JobGuard::Verdict::Locked,
                                automationerrors::kAutoHandlerModeRequired,
                                QStringLiteral("This method requires Tarvo to be in Supervisor mode."));
}

void CJobControl::SetDefaultConfiguration()
{
    BeginCall();
    if (!RequireSupervisorMode(JobGuard::Change::DefaultConfiguration))
        return;
    Guard([] { CJobControlImpl::Instance().SetDefaultConfiguration(); });
}

void CJobControl::SetJobParameter(const QString& sName, const QString& sValue)
{
    BeginCall();
    if (!RequireSupervisorMode(JobGuard::Change::JobParameters))
        return;
    qint32 n = 0;
    if (!Guard([&] { n = CJobControlImpl::Instance().SetJobParameter(sName, sValue); }) || n == 0)
        return;
    const qint32 code = qint32(quint32(automationerrors::kJobParamBase) + quint32(n));
    Fail(automationerrors::ForJobParameter(n, kSource, CJobControlImpl::NiceErrorDescription(code)));
}

void CJobControl::LoadPatternFile(const QString& sPath, int lType)
{
    BeginCall();
    if (!RequireSupervisorMode(JobGuard::Change::DataPattern))
        return;
    if (!RequireFileExists(sPath))
        return;
    // A code that names no format is refused before anything is loaded: the
    // buffer keeps what it holds.
    if (!RaiseJobControlError(IsFileType(lType), automationerrors::kErrorLoadingFile,
                              QStringLiteral("There was a problem loading the pattern file.")))
        return;
    bool ok = false;
    if (!Guard([&] { ok = CJobControlImpl::Instance().LoadPatternFile(sPath, lType); }))
        return;
    RaiseJobControlError(ok, automationerrors::kErrorLoadingFile,
                         QStringLiteral("There was a problem loading the pattern file."));
}

void CJobControl::Abort()
{
    BeginCall();
    TellStopOfAnothersRun(QStringLiteral("CJobControl.Abort"));
    Guard([] { CJobControlImpl::Instance().Abort(); });
}

void CJobControl::BeginJob(int lQuantity)
{
    BeginCall();
    AutomationHost* host = Host();
    // One job at a time, whoever began the running one.
    if (JobGoes()) {
        Fail(automationerrors::Named(QStringLiteral("JobRunning"), QStringLiteral("A job is already running.")));
        return;
    }
    // The quantity box's range: at least one device, at most 65535 unless
    // the automatic handler counts them. Anything else would be a job of no
    // end (or a box no client can answer).
    const bool automatic = host && enginecall::Ask([&] { return host->HandlerType(); }, 0) != 0;
    if (lQuantity < 1 || (lQuantity > kMaxManualQuantity && !automatic)) {
        Fail(automationerrors::ForCode(automationerrors::kInvalidParamValue, kSource,
                                       CJobControlImpl::NiceErrorDescription(automationerrors::kInvalidParamValue)));
        return;
    }
    CJobControlImpl::Instance().BeginJob(lQuantity, this, CallerName());
}

void CJobControl::LoadQxFile(const QString& sPath)
{
    BeginCall();
    if (!RequireFileExists(sPath))
        return;
    bool ok = false;
    if (!Guard([&] { ok = Host() && Host()->ExecLoadJobCmd(sPath); }))
        return;
    RaiseJobControlError(ok, automationerrors::kErrorLoadingFile,
                         QStringLiteral("There was a problem loading the .qx file."));
}

void CJobControl::SaveQxFile(const QString& sPath)
{
    BeginCall();
    if (!RequireSupervisorMode(JobGuard::Change::JobFileWritten)
        || !RequireClientFileName(sPath, automationerrors::kErrorSavingFile))
        return;
    bool ok = false;
    if (!Guard([&] { ok = Host() && Host()->SaveQxFile(sPath); }))
        return;
    RaiseJobControlError(ok, automationerrors::kErrorSavingFile,
                         QStringLiteral("There was a problem saving the .qx file."));
}

void CJobControl::LoadAqxFile(const QString& sPath)
{
    BeginCall();
    if (!RequireAutoHandlerMode() || !RequireClientFileName(sPath, automationerrors::kFileNotFound))
        return;
    // A name that stands for a FIFO, a device or a directory is refused with
    // its kind (the handler would refuse it without a word).
    if (!RequireFileExists(sPath))
        return;
    bool ok = false;
    if (!Guard([&] { ok = Host()->LoadHandlerJobFile(sPath); }))
        return;
    // Swapped for another kind since the look above: the handler refused
    // it, and what the name stands for now says why.
    QString message = QStringLiteral("There was a problem loading the .aqx file.");
    if (const QString kind = ok ? QString() : regularfile::RefusalOf(sPath); !kind.isEmpty())
        message += QLatin1Char(' ') + clientfile::Shown(sPath) + QStringLiteral(": ") + kind + QLatin1Char('.');
    RaiseJobControlError(ok, automationerrors::kErrorLoadingFile, message);
}

void CJobControl::SaveAqxFile(const QString& sPath)
{
    BeginCall();
    if (!RequireAutoHandlerMode() || !RequireSupervisorMode(JobGuard::Change::JobFileWritten)
        || !RequireClientFileName(sPath, automationerrors::kErrorSavingFile))
        return;
    bool ok = false;
    if (!Guard([&] { ok = Host()->SaveHandlerJobFile(sPath); }))
        return;
    QString message = QStringLiteral("There was a problem saving the .aqx file.");
    if (const QString cause = ok ? QString() : SaveCause(sPath); !cause.isEmpty())
        message += QLatin1Char(' ') + sPath + QStringLiteral(": ") + cause + QLatin1Char('.');
    RaiseJobControlError(ok, automationerrors::kErrorSavingFile, message);
}
