// The job files over the simulated engine with a host of the test's own and
// no window: every outcome of a job load (taken; refused before anything
// changed; refused part-way; an older locked job without its password; the
// silent save after a load; a failed backup), of a job save (refused, engine
// error) and of an auto file's save and load.
#include "ChildRole.h"
#include "HandlerSettings.h"
#include "JobFile.h"
#include "TestEnv.h"

#include "automation/ClientCallSilence.h"
#include "engine/H950HdlrControl.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/JobFiles.h"
#include "mainwindow/Station.h"
#include "platform/Companion.h"
#include "platform/BoxSpan.h"
#include "platform/Dispatch.h"
#include "qxbuffer/DataBuffer.h"
#include "settings/ProgrammerClass.h"
#include "FileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <sys/stat.h>
#include <functional>
#include <optional>

namespace {

const QString kDevice = QStringLiteral("AM27C512");

// The windows as the job files see them: every step recorded, the prompts
// answered as the test says.
class FakeHost : public JobFiles::Host
{
public:
    void EnableMenus(bool enable) override { calls << QStringLiteral("EnableMenus(%1)").arg(enable); }
    void EnableOperations(bool enable) override { calls << QStringLiteral("EnableOperations(%1)").arg(enable); }
    void EnableOperationSettings(bool enable) override
    {
        calls << QStringLiteral("EnableOperationSettings(%1)").arg(enable);
    }
    void RefreshOperationWindow(Refresh what) override { calls << QStringLiteral("Refresh(%1)").arg(int(what)); }
    void StatusLine(const QString& text) override { statusLines << text; }
    qint32 DataPositionIndex() const override { return -1; }
    qint32 BankIndex() const override { return -1; }
    QString BufferInfo() const override { return QStringLiteral("image.bin"); }
    bool BufferDirty() const override { return false; }
    void ApplyDefaultConfiguration(bool reset) override
    {
        calls << QStringLiteral("ApplyDefaultConfiguration(%1)").arg(reset);
    }
    void ClearDataBuffer() override { calls << QStringLiteral("ClearDataBuffer"); }
    std::function<void()> KeepBufferView() override
    {
        return [this] { calls << QStringLiteral("PutBackBufferView"); };
    }

    bool AskSupervisorPassword(QString& password) override
    {
        ++passwordPrompts;
        if (!password_)
            return false;
        password = *password_;
        return true;
    }
    bool AskSaveNote(qint32, NoteWindow) override
    {
        ++notePrompts;
        return true;
    }
    bool ConfirmJobReport(const JobFiles::Report& report) override
    {
        reports << report;
        // The report of a damaged file can only be refused.
        return acceptReport && !report.jobError;
    }

    QStringList calls, statusLines;
    std::optional<QString> password_; // none: the prompt is cancelled
    int passwordPrompts = 0;
    int notePrompts = 0;
    bool acceptReport = true;
    QList<JobFiles::Report> reports;
};

// The engine's events the job files take, as the main window passes them on.
class EngineEvents : public IEventSink
{
public:
    void Fire(const QString& name, QVariantList& args) override
    {
        if (name == QLatin1String("JobLoadFailed")) {
            jobs->JobLoadFailed(args.value(0).toBool());
        } else if (name == QLatin1String("SealbookLoadingError")) {
            qint32 result = 0;
            jobs->SealbookLoadingError(result, args.value(1).toInt());
            args[0] = result;
        } else if (name == QLatin1String("JobSavingError")) {
            jobs->bJobSaveSucceeded = false;
            texts << args.value(0).toString();
        } else if (name == QLatin1String("UpdateJobSetting15")) {
            data->strFileName = args.value(0).toString();
        } else if (name == QLatin1String("JobSetting46")) {
            data->strJobNote = args.value(0).toString();
        } else if (name == QLatin1String("DeviceSelected")) {
            data->strDeviceName = engine->DeviceName();
        } else if (name == QLatin1String("SealbookImport") && failImport) {
            // A host whose import cannot take the job's settings.
            engine->SealbookReadStep221();
        } else if (name == QLatin1String("LogMessage")) {
            texts << args.value(0).toString();
        }
    }
    JobFiles* jobs = nullptr;
    ProgrammerClass* data = nullptr;
    QXPgmrControl* engine = nullptr;
    bool failImport = false;
    QStringList texts;
};

// The automatic handler reads and writes its part of an auto file through
// the engine, as the handler's host window passes it on.
class HandlerEvents : public IEventSink
{
public:
    void Fire(const QString& name, QVariantList& args) override
    {
        const auto text = [&](int i) { return args.value(i).toString(); };
        if (name == QLatin1String("ReadSealbookValueRequest")) {
            qint32 status = args.value(4).toInt();
            args[5] = engine->ReadSealbookValue(text(0), text(1), text(2), args.value(3).toInt(), status);
            args[4] = status;
        } else if (name == QLatin1String("WriteSealbookValueRequest")) {
            qint32 kind = args.value(4).toInt();
            qint32 status = args.value(5).toInt();
            args[6] = engine->WriteSealbookValue(text(0), text(1), text(2), text(3), kind, status);
        }
    }
    QXPgmrControl* engine = nullptr;
};

// The engine as the station reaches it, with a hand that replaces a job
// file the moment the engine has opened (read) it: the race of a file
// swapped between the station's look at it and its load, made certain.
class SwappingEngine : public IDispatchControl
{
public:
    explicit SwappingEngine(std::unique_ptr<IDispatchControl> engine)
        : m_engine(std::move(engine))
    {
    }
    QVariant Invoke(int dispid, InvokeKind kind, QVariantList& args) override
    {
        QVariant answer = m_engine->Invoke(dispid, kind, args);
        if (dispid == QXPgmrId::OpenSealbookFile && !swapFile.isEmpty() && args.value(0).toString() == swapFile) {
            // Put in its place as a new file (another inode), as a copy or a
            // rename would.
            const QString staged = swapFile + QStringLiteral(".swap");
            QFile::remove(staged);
            QFile f(staged);
            if (f.open(QIODevice::WriteOnly))
                f.write(swapTo);
            f.close();
            QFile::remove(swapFile);
            QFile::rename(staged, swapFile);
            swapFile.clear();
            ++swaps;
            if (afterSwap)
                afterSwap();
        }
        return answer;
    }
    int GetIDOfName(const QString& name) const override { return m_engine->GetIDOfName(name); }
    void SetEventSink(IEventSink* sink) override { m_engine->SetEventSink(sink); }
    QString ClassName() const override { return m_engine->ClassName(); }

    QString swapFile; // replaced once, right after the engine opened it
    QByteArray swapTo;
    std::function<void()> afterSwap; // puts something else in its place
    int swaps = 0;

private:
    std::unique_ptr<IDispatchControl> m_engine;
};

void Fill(const QByteArray& bytes)
{
    DataBuffer::Instance().Resize(bytes.size());
    DataBuffer::Instance().Write(0, reinterpret_cast<const quint8*>(bytes.constData()), bytes.size());
}

QByteArray Buffer(int size)
{
    return DataBuffer::Instance().Bytes(0, size);
}

bool Register(const char* plugin)
{
    QLibrary library(QFileInfo(BinDir() + QLatin1Char('/') + QLatin1String(plugin)).canonicalFilePath());
    const auto reg = reinterpret_cast<long (*)()>(library.resolve("DllRegisterServer"));
    return reg && reg() == companion::S_OK;
}

class JobFilesTest : public TarvoTest
{
protected:
    void SetUp() override
    {
        TarvoTest::SetUp();
        ASSERT_TRUE(Register("QXPgmr.ocx"));
        ASSERT_TRUE(Register("H950Hdlr.ocx"));
        station = std::make_unique<Station>();
        auto swapping =
            std::make_unique<SwappingEngine>(companion::CreateControl(QString::fromLatin1(QXPgmrControl::ClassName)));
        swapper = swapping.get();
        engine().Attach(std::move(swapping));
        station->QXH950AutoHandler.Attach(companion::CreateControl(QString::fromLatin1(H950HdlrControl::ClassName)));
        jobs = std::make_unique<JobFiles>(*station, host);
        events.jobs = jobs.get();
        events.data = &data();
        events.engine = &engine();
        engine().Control()->SetEventSink(&events);
        handlerEvents.engine = &engine();
        station->QXH950AutoHandler.Control()->SetEventSink(&handlerEvents);
        // The station shows its boxes and the setup report.
        engine().ShowErrorMessages(true);
        engine().StartupValue108(BinDir());
        ASSERT_EQ(engine().LoadAlgorithmDatabase(QStringLiteral("qxalg.db")), 0);
        engine().SelectDeviceByName(kDevice, false);
        data().blnDeviceSelected = true;
        data().strDeviceName = kDevice;
        data().strFileName = QStringLiteral("image.bin");
        data().bRemindToVerifyChecksum = false;
    }
    void TearDown() override
    {
        engine().Control()->SetEventSink(nullptr);
        station->QXH950AutoHandler.Control()->SetEventSink(nullptr);
        jobs.reset();
        station.reset();
        TarvoTest::TearDown();
    }

    QXPgmrControl& engine() { return station->QXProgrammer; }
    ProgrammerClass& data() { return station->pgmrData(); }

    // A job holding data, saved by the job files.
    void SaveJob(const QString& path, const QByteArray& bytes)
    {
        Fill(bytes);
        bool ok = false;
        jobs->ExecSaveJobCmd(1, path, ok);
        ASSERT_TRUE(ok) << ui().Shown().join('\n').toStdString() << events.texts.join('\n').toStdString();
    }

    // The job at path as an older file, its data changed by hand (an older
    // seal has no key, so it takes any change).
    QByteArray OlderCopy(const QString& path, const QByteArray& data)
    {
        QString reason;
        std::optional<JobFile> job = JobFile::Read(path, reason);
        EXPECT_TRUE(job) << reason.toStdString();
        if (!job)
            return {};
        job->data = data;
        job->version = JobFile::kOldVersion;
        return job->Serialize();
    }

    // The job at path loaded by an automation client on an unattended
    // station: nobody is there to answer its boxes, as the UI service says
    // while the client's call runs.
    struct NobodyThere : BoxSpan
    {
        bool Unattended() override { return true; }
    };
    qint32 LoadForClient(const QString& path)
    {
        const NobodyThere call;
        return jobs->LoadQxFileForClient(path);
    }

    // The job at path loaded as the operator loads it through Load Job, and
    // as a job named at start-up: True when it was taken.
    bool LoadThroughLoadJob(const QString& path)
    {
        bool ok = false;
        jobs->ExecLoadJobCmd(1, path, ok);
        return ok;
    }
    bool LoadAtStartUp(const QString& path)
    {
        data().skType = 1;
        qint32 r = -1;
        jobs->LoadJob(path, r);
        return r == 0;
    }

    FakeHost host;
    SwappingEngine* swapper = nullptr;
    EngineEvents events;
    HandlerEvents handlerEvents;
    std::unique_ptr<Station> station;
    std::unique_ptr<JobFiles> jobs;
};

TEST_F(JobFilesTest, ATakenJobIsLoadedWithTheWindowsLockedAndSavedAgainSilently)
{
    const QString path = tempPath("jobs/line4.qx");
    const QByteArray pattern = QByteArray("job data ").repeated(40);
    SaveJob(path, pattern);
    const QByteArray saved = ReadAll(path);

    Fill(QByteArray(16, 'x'));
    data().strJobName.clear();
    host.calls.clear();
    host.notePrompts = 0;
    bool ok = false;
    jobs->ExecLoadJobCmd(1, path, ok);
    EXPECT_TRUE(ok) << events.texts.join('\n').toStdString();
    EXPECT_EQ(Buffer(pattern.size()), pattern);
    EXPECT_EQ(data().strJobName, path);
    // The load runs with menus, operations and settings off, and ends with
    // them on again; the silent save asks for no note and writes the same job.
    ASSERT_GE(host.calls.size(), 3);
    EXPECT_EQ(host.calls.mid(0, 3),
              (QStringList{"EnableMenus(0)", "EnableOperations(0)", "EnableOperationSettings(0)"}));
    EXPECT_GT(host.calls.lastIndexOf("EnableMenus(1)"), host.calls.lastIndexOf("EnableMenus(0)"));
    EXPECT_EQ(host.notePrompts, 0);
    EXPECT_EQ(ReadAll(path), saved);
    ASSERT_EQ(host.reports.size(), 1);
    EXPECT_EQ(host.reports[0].rows.value(2).field, "Device Name");
    EXPECT_EQ(host.reports[0].rows.value(2).value, kDevice + " ");
}

TEST_F(JobFilesTest, ARefusedJobKeepsTheJobAsItWas)
{
    const QString path = tempPath("jobs/good.qx");
    SaveJob(path, QByteArray(64, '\x31'));
    const QString damaged = tempPath("jobs/damaged.qx");
    QByteArray bytes = ReadAll(path);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    WriteAll(damaged, bytes);

    struct Case
    {
        const char* name;
        QString file;
        bool acceptReport;
    };
    const Case cases[] = {
        {"damaged: refused before anything changed", damaged, true},
        {"setup rejected at the report: refused part-way, and put back", path, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().strJobName = QStringLiteral("/jobs/current.qx");
        data().strJobDir = QStringLiteral("/jobs");
        host.acceptReport = c.acceptReport;
        host.calls.clear();
        const QByteArray before = ReadAll(c.file);
        qint32 result = -1;
        jobs->LoadQxFile(c.file, QFileInfo(c.file).fileName(), result);
        EXPECT_EQ(result, 150);
        EXPECT_FALSE(host.calls.contains("ApplyDefaultConfiguration(1)"));
        EXPECT_EQ(data().strJobName, QStringLiteral("/jobs/current.qx"));
        EXPECT_EQ(data().strJobDir, "/jobs");
        // No silent save wrote over the refused file.
        EXPECT_EQ(ReadAll(c.file), before);
        EXPECT_GT(host.calls.lastIndexOf("EnableMenus(1)"), host.calls.lastIndexOf("EnableMenus(0)"));
    }
}

TEST_F(JobFilesTest, AnOlderLockedJobIsTakenOnlyWithItsPasswordAndThenConverted)
{
    engine().ChangeSealbookPassword(QString(), QStringLiteral("pw3"));
    const QString path = tempPath("jobs/locked.qx");
    SaveJob(path, QByteArray(64, '\x11'));
    const QByteArray changed(64, '\x66');
    const QByteArray older = OlderCopy(path, changed);

    struct Case
    {
        const char* name;
        std::optional<QString> password;
        bool taken;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, false},
        {"wrong password", QStringLiteral("guess"), false},
        {"the job's password", QStringLiteral("pw3"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tempPath(QStringLiteral("jobs/older%1.qx").arg(++n));
        WriteAll(file, older);
        Fill(QByteArray(64, '\x22'));
        host.password_ = c.password;
        host.passwordPrompts = 0;
        host.calls.clear();
        ui().Answer(vb::vbOK); // refused, or the older-version note
        bool ok = false;
        jobs->ExecLoadJobCmd(1, file, ok);
        EXPECT_EQ(host.passwordPrompts, 1);
        EXPECT_EQ(ok, c.taken);
        EXPECT_FALSE(host.calls.contains("ApplyDefaultConfiguration(1)"));
        if (c.taken) {
            EXPECT_EQ(Buffer(changed.size()), changed);
            // Backed up as it was, then saved in the current version.
            EXPECT_EQ(ReadAll(tempPath(QStringLiteral("jobs/older%1_Backup.qx").arg(n))), older);
            EXPECT_TRUE(ReadAll(file).startsWith("TarvoJob 2\n"));
        } else {
            EXPECT_TRUE(ui().Shown().last().contains("The job was not loaded.")) << ui().Shown().last().toStdString();
            EXPECT_EQ(ReadAll(file), older);
            // The buffer the station had is back.
            EXPECT_EQ(Buffer(64), QByteArray(64, '\x22'));
        }
    }
}

TEST_F(JobFilesTest, AnOlderJobWhoseBackupFailsIsLoadedButNotWrittenOver)
{
    const QString path = tempPath("jobs/plain.qx");
    SaveJob(path, QByteArray(32, '\x41'));
    const QByteArray older = OlderCopy(path, QByteArray(32, '\x42'));
    WriteAll(path, older);
    // The backup's place is taken by a folder: that is no backup (nothing
    // asks to overwrite it), and none can be made.
    ASSERT_TRUE(QDir().mkpath(tempPath("jobs/plain_Backup.qx")));

    ui().Answer(vb::vbOK); // the older-version note
    ui().Answer(vb::vbOK); // the backup failed
    qint32 result = -1;
    jobs->LoadQxFile(path, QStringLiteral("plain.qx"), result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ui().Shown().last().contains("Could not back up older version of Sealbook!"))
        << ui().Shown().join('\n').toStdString();
    EXPECT_EQ(ReadAll(path), older);
    EXPECT_FALSE(jobs->bSKJobNeedsSave);
    // The status line says which backup failed, and why.
    EXPECT_EQ(host.statusLines
                  .filter("The backup " + tempPath("jobs/plain_Backup.qx") + " of " + path
                          + " could not be written: it is not a regular file (it is a directory)")
                  .size(),
              1)
        << host.statusLines.join('\n').toStdString();
}

// An older job (no lock) loaded from each origin that converts: in operator
// mode it is taken as it is, nothing is written (no backup, no conversion)
// and the status line says it will be converted on a load in supervisor
// mode; in supervisor mode it is backed up as it was read and saved again in
// the current version.
TEST_F(JobFilesTest, AnOlderJobIsConvertedOnlyOnALoadInSupervisorMode)
{
    using Origin = JobFiles::Origin;
    const QString path = tempPath("jobs/plain.qx");
    SaveJob(path, QByteArray(32, '\x41'));
    const QByteArray changed(32, '\x42');
    const QByteArray older = OlderCopy(path, changed);
    struct Case
    {
        const char* name;
        Origin origin;
        bool client = false; // nobody is there to answer: no note box
        bool dialog = false;
    };
    const Case cases[] = {
        {.name = "Load Job", .origin = Origin::OperatorDialog, .dialog = true},
        {.name = "a client's load", .origin = Origin::Client, .client = true},
        {.name = "a client's job", .origin = Origin::ClientJob, .client = true},
        {.name = "the engine's request", .origin = Origin::EngineRequest},
        {.name = "the command line", .origin = Origin::CommandLine},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool operatorMode : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (operatorMode ? ", operator mode" : ", supervisor mode"));
            const QString file = tempPath(QStringLiteral("jobs/older%1.qx").arg(++n));
            const QString backup = tempPath(QStringLiteral("jobs/older%1_Backup.qx").arg(n));
            WriteAll(file, older);
            Fill(QByteArray(32, 'x'));
            data().bStartInOperatorMode = operatorMode;
            host.statusLines.clear();
            if (c.dialog)
                ui().Answer(file);
            // The older-version note, unless nobody is there or nothing is
            // converted; the command line's comes once start-up is done.
            if (!operatorMode && !c.client && c.origin != Origin::CommandLine)
                ui().Answer(vb::vbOK);
            qint32 result = -1;
            if (c.client) {
                const NobodyThere call;
                result = jobs->Load(c.origin, file);
            } else {
                result = jobs->Load(c.origin, c.dialog ? QString() : file);
            }
            if (c.origin == Origin::CommandLine && !operatorMode) {
                ui().Answer(vb::vbOK);
                jobs->SKConversionPrompt();
            }
            EXPECT_EQ(result, 0) << host.statusLines.join('\n').toStdString();
            EXPECT_EQ(Buffer(changed.size()), changed);
            const QStringList told = host.statusLines.filter(file
                                                             + " is an older version. It was loaded as it is and "
                                                               "will be converted when it is loaded in supervisor "
                                                               "mode.");
            if (operatorMode) {
                EXPECT_EQ(ReadAll(file), older);
                EXPECT_FALSE(QFileInfo::exists(backup));
                EXPECT_EQ(told.size(), 1) << host.statusLines.join('\n').toStdString();
            } else {
                EXPECT_EQ(ReadAll(backup), older);
                EXPECT_TRUE(told.isEmpty());
                // Saved again in the current version, but for the command
                // line, where the operator saves it (Save or SaveAs).
                EXPECT_EQ(ReadAll(file).startsWith("TarvoJob 2\n"), c.origin != Origin::CommandLine);
            }
        }
    }
    data().bStartInOperatorMode = false;
}

// The backup of an older job is written from the bytes its load read, not
// from the file read again: whatever is put in the job's place after the
// load's read (another job, a FIFO, a link to /dev/zero) neither blocks the
// station nor becomes the backup.
TEST_F(JobFilesTest, AnOlderJobsBackupHoldsWhatItsLoadReadWhateverTookItsPlace)
{
    const QString path = tempPath("jobs/plain.qx");
    SaveJob(path, QByteArray(32, '\x41'));
    const QByteArray older = OlderCopy(path, QByteArray(32, '\x42'));
    const QByteArray otherJob = ReadAll(path);
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> swapIn;
    };
    const Case cases[] = {
        {"another job", [&](const QString& file) { WriteAll(file, otherJob); }},
        {"a FIFO", [](const QString& file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }},
        {"a link to /dev/zero", [](const QString& file) { ASSERT_TRUE(QFile::link("/dev/zero", file)); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool client : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (client ? ", a client's load" : ", Load Job"));
            const QString file = tempPath(QStringLiteral("jobs/swapped%1.qx").arg(++n));
            const QString backup = tempPath(QStringLiteral("jobs/swapped%1_Backup.qx").arg(n));
            WriteAll(file, older);
            swapper->swapFile = file;
            swapper->swapTo = older; // replaced at once below
            swapper->afterSwap = [&] {
                QFile::remove(file);
                c.swapIn(file);
            };
            qint32 result = -1;
            if (client) {
                const NobodyThere call;
                result = jobs->Load(JobFiles::Origin::Client, file);
            } else {
                ui().Answer(vb::vbOK); // the older-version note
                result = jobs->Load(JobFiles::Origin::OperatorDialog, file);
            }
            swapper->afterSwap = nullptr;
            EXPECT_EQ(swapper->swaps, 1);
            swapper->swaps = 0;
            EXPECT_EQ(result, 0);
            EXPECT_EQ(ReadAll(backup), older);
            EXPECT_TRUE(host.statusLines.filter("could not be written").isEmpty())
                << host.statusLines.join('\n').toStdString();
        }
    }
}

// A FIFO picked in Load A Job's dialog is refused at once (nothing waits for
// a writer), and the operator is told in a box and a status line naming it.
TEST_F(JobFilesTest, AFifoPickedAsAJobIsRefusedAndTold)
{
    const QString fifo = tempPath("jobs/pipe.qx");
    ASSERT_TRUE(QDir().mkpath(tempPath("jobs")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ui().Answer(fifo);     // the open dialog
    ui().Answer(vb::vbOK); // the refusal
    EXPECT_NE(jobs->Load(JobFiles::Origin::OperatorDialog), 0);
    const QString line = "Failed to load " + fifo + ". It is not a job file or the file is corrupted.";
    EXPECT_EQ(host.statusLines, QStringList{line});
    EXPECT_TRUE(ui().Shown().last().contains(line)) << ui().Shown().last().toStdString();
}

// A load that names no file loads nothing and tells, asks and writes
// nothing: the station keeps its job. Only the operator's cancelled dialog
// answers that nothing was loaded; every other origin answers 0, so that a
// client's job without a file runs on the station's job.
TEST_F(JobFilesTest, ALoadThatNamesNoFileKeepsTheJobAndOnlyACancelledDialogAnswersNothingLoaded)
{
    using Origin = JobFiles::Origin;
    const QString path = tempPath("jobs/station.qx");
    const QByteArray pattern(64, '\x5a');
    SaveJob(path, pattern);
    const QByteArray saved = ReadAll(path);
    const auto door = [this](Origin origin) { return [this, origin] { return jobs->Load(origin); }; };
    struct Case
    {
        const char* name;
        std::function<qint32()> load;
        qint32 result;
        bool dialog = false;
    };
    const Case cases[] = {
        {.name = "Load Job, its dialog cancelled",
         .load = door(Origin::OperatorDialog),
         .result = JobFiles::kNothingLoaded,
         .dialog = true},
        {.name = "Load Job's command, its dialog cancelled",
         .load =
             [this] {
                 bool ok = true;
                 jobs->ExecLoadJobCmd(0, QString(), ok);
                 return ok ? 0 : JobFiles::kNothingLoaded;
             },
         .result = JobFiles::kNothingLoaded,
         .dialog = true},
        {.name = "a client's job on the station's job",
         .load =
             [this] {
                 const NobodyThere call;
                 return jobs->LoadQxFileForClient(QString());
             },
         .result = 0},
        {.name = "a client's load", .load = door(Origin::Client), .result = 0},
        {.name = "the engine's request", .load = door(Origin::EngineRequest), .result = 0},
        {.name = "the engine's request with no title",
         .load =
             [this] {
                 qint32 result = -1;
                 jobs->LoadQxFile(QString(), QString(), result);
                 return result;
             },
         .result = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        host.statusLines.clear();
        host.reports.clear();
        if (c.dialog)
            ui().Answer(QString()); // the open dialog, cancelled
        const qsizetype shown = ui().Shown().size();
        EXPECT_EQ(c.load(), c.result);
        // The dialog, and no box.
        EXPECT_EQ(ui().Shown().size(), shown + (c.dialog ? 1 : 0)) << ui().Shown().join('\n').toStdString();
        EXPECT_EQ(data().strJobName, path);
        EXPECT_EQ(Buffer(pattern.size()), pattern);
        EXPECT_EQ(ReadAll(path), saved);
        EXPECT_TRUE(host.statusLines.isEmpty()) << host.statusLines.join('\n').toStdString();
        EXPECT_TRUE(host.reports.isEmpty());
        // Nothing was locked, reset or saved.
        EXPECT_TRUE(host.calls.filter("Enable").isEmpty()) << host.calls.join('\n').toStdString();
        EXPECT_FALSE(host.calls.contains("ApplyDefaultConfiguration(1)"));
    }
}

// A job file read or written while a run goes leaves the window as the run
// set it: nothing is locked, and nothing (the Action button's run flag
// among them) is unlocked. Once the run is over the same work locks and
// unlocks the window again.
TEST_F(JobFilesTest, AJobFileWorkedOnDuringARunLeavesTheWindowAsTheRunSetIt)
{
    const QString path = tempPath("jobs/running.qx");
    SaveJob(path, QByteArray(32, '\x21'));
    const struct
    {
        const char* name;
        std::function<void()> work;
    } works[] = {
        {"a save under a new name",
         [&] {
             bool ok = false;
             jobs->ExecSaveJobCmd(1, tempPath("jobs/other.qx"), ok);
             EXPECT_TRUE(ok);
         }},
        {"a save under the job's name", [&] { jobs->SaveJob(); }},
        {"a job load",
         [&] {
             const NobodyThere call;
             EXPECT_EQ(jobs->Load(JobFiles::Origin::Client, path), 0);
         }},
    };
    for (const auto& w : works) {
        for (const bool running : {true, false}) {
            SCOPED_TRACE(std::string(w.name) + (running ? ", during a run" : ", no run"));
            data().strJobName = path;
            data().blnInAction = running;
            host.calls.clear();
            w.work();
            const QStringList enables = host.calls.filter("Enable");
            if (running) {
                EXPECT_TRUE(enables.isEmpty()) << enables.join('\n').toStdString();
            } else {
                ASSERT_FALSE(enables.isEmpty());
                EXPECT_EQ(enables.first(), "EnableMenus(0)");
                EXPECT_EQ(enables.last(), "EnableMenus(1)");
            }
        }
    }
}

// A client's save follows the station's switch as its load does: with
// nobody to answer, the save's question is logged and the save goes on;
// with the operator answering the clients' boxes, the question shows and a
// No keeps the file as it was.
TEST_F(JobFilesTest, AClientsSaveAsksTheOperatorOnlyWhenTheSwitchSaysSo)
{
    const QString path = tempPath("jobs/existing.qx");
    SaveJob(path, QByteArray(32, '\x21'));
    const QByteArray before = ReadAll(path);
    data().bRemindToVerifyChecksum = true;
    const QString question = QStringLiteral("The verify checksum is enabled. Do you want to continue to save the job?");
    QByteArray previous = before;
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "switch on" : "switch at 0");
        SetSilentClientJobs(silent);
        Fill(QByteArray(32, silent ? '\x44' : '\x55'));
        if (!silent)
            ui().Answer(vb::vbNo);
        const qsizetype shown = ui().Shown().size();
        bool saved = false;
        {
            const ClientCallSilence call;
            saved = jobs->SaveJobForClient(path);
        }
        const QStringList boxes = ui().Shown().mid(shown);
        if (silent) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
            EXPECT_TRUE(saved);
            EXPECT_NE(ReadAll(path), previous);
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(question)) << boxes[0].toStdString();
            EXPECT_FALSE(saved);
            EXPECT_EQ(ReadAll(path), previous);
        }
        previous = ReadAll(path);
    }
    SetSilentClientJobs(true);
}

TEST_F(JobFilesTest, ARefusedOrFailedSaveReportsNoSaveAndKeepsTheJobName)
{
    data().strJobName = tempPath("jobs/current.qx");
    // No device: refused before the engine is asked.
    data().blnDeviceSelected = false;
    ui().Answer(vb::vbOK);
    bool ok = true;
    jobs->ExecSaveJobCmd(1, tempPath("jobs/new.qx"), ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ui().Shown().last().contains("No device has been selected.")) << ui().Shown().last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("jobs/new.qx")));

    // The engine cannot write the file (its place is a folder).
    data().blnDeviceSelected = true;
    Fill(QByteArray(16, '\x01'));
    const QString taken = tempPath("jobs/taken.qx");
    ASSERT_TRUE(QDir().mkpath(taken));
    ok = true;
    jobs->ExecSaveJobCmd(1, taken, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(jobs->bJobSaveSucceeded);
    EXPECT_EQ(data().strJobName, tempPath("jobs/current.qx"));
}

TEST_F(JobFilesTest, AnAutoFileNamesItsJobAndLoadsIt)
{
    data().udtHandlerType = 1;
    qint32 result = 0;
    // No job yet: nothing to name.
    data().strJobName.clear();
    ui().Answer(vb::vbOK);
    jobs->SaveSKAutoFile(tempPath("jobs/line4.qxa"), result, true);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ui().Shown().last().startsWith("Saving Error")) << ui().Shown().last().toStdString();

    const QString job = tempPath("jobs/line4.qx");
    const QByteArray pattern = QByteArray("auto ").repeated(30);
    SaveJob(job, pattern);
    const QByteArray saved = ReadAll(job);
    jobs->SaveSKAutoFile(tempPath("jobs/line4.qxa"), result, true);
    ASSERT_EQ(result, 0) << ui().Shown().join('\n').toStdString();

    Fill(QByteArray(16, 'x'));
    jobs->LoadSKAutoFile(tempPath("jobs/line4.qxa"), result);
    EXPECT_EQ(result, 0) << ui().Shown().join('\n').toStdString() << events.texts.join('\n').toStdString();
    EXPECT_EQ(Buffer(pattern.size()), pattern);
    EXPECT_EQ(ReadAll(job), saved);

    // A job file offered as an auto file.
    ui().Answer(vb::vbOK);
    jobs->LoadSKAutoFile(job, result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ui().Shown().last().startsWith("File Type Error")) << ui().Shown().last().toStdString();
}

} // namespace

namespace {

// The station's own Sealbook settings, as a refused job must leave them.
struct SealbookState
{
    bool stationAccepted = false; // the station's password opens it
    bool forgedAccepted = false;  // the job's password opens it
    bool operatorMode = false;
    bool operator==(const SealbookState&) const = default;
};

class JobFilesLockTest : public JobFilesTest
{
protected:
    // A job locked with "super" that starts in operator mode; the station
    // then goes back to its own password "station" and supervisor mode.
    void SaveLockedJob(const QString& path, const QByteArray& bytes)
    {
        engine().ChangeSealbookPassword(QString(), QStringLiteral("super"));
        bool op = true, mark = false;
        engine().SealbookConfigure210(op, QString(), mark);
        SaveJob(path, bytes);
        engine().ChangeSealbookPassword(QStringLiteral("super"), QStringLiteral("station"));
        op = false;
        engine().SealbookConfigure210(op, QString(), mark);
    }
    SealbookState Sealbook()
    {
        return {engine().CheckSealbookPassword(QStringLiteral("station")),
                engine().CheckSealbookPassword(QStringLiteral("super")), engine().SealbookSetting211()};
    }
    // An auto file that names the job at path with its current identity,
    // written as an older file (its seal has no key either).
    QByteArray OlderAutoFileFor(const QString& autoFile, const QString& job)
    {
        QString reason;
        std::optional<JobFile> file = JobFile::Read(autoFile, reason);
        EXPECT_TRUE(file) << reason.toStdString();
        if (!file)
            return {};
        file->Set(QStringLiteral("JobInfo"), QStringLiteral("JobSeal"),
                  QString::number(quint32(JobFile::SealValue(ReadAll(job))), 16));
        file->version = JobFile::kOldVersion;
        return file->Serialize();
    }
};

TEST_F(JobFilesLockTest, AnOlderLockedJobAsksForItsPasswordOnEveryLoadPathAndARefusalChangesNothing)
{
    const QString path = tempPath("jobs/locked.qx");
    SaveLockedJob(path, QByteArray(64, '\x11'));
    data().udtHandlerType = 1;
    qint32 result = -1;
    jobs->SaveSKAutoFile(tempPath("jobs/locked.qxa"), result, true);
    ASSERT_EQ(result, 0) << ui().Shown().join('\n').toStdString();

    const QByteArray forged = OlderCopy(path, QByteArray(64, '\x66'));
    WriteAll(path, forged);
    const QByteArray olderAuto = OlderAutoFileFor(tempPath("jobs/locked.qxa"), path);
    WriteAll(tempPath("jobs/locked.qxa"), olderAuto);
    const SealbookState before = Sealbook();
    ASSERT_EQ(before, (SealbookState{true, false, false}));

    struct Case
    {
        const char* name;
        std::function<bool()> load; // True: taken
    };
    const Case cases[] = {
        {"Load Job", [&] { return LoadThroughLoadJob(path); }},
        {"a job named at start-up", [&] { return LoadAtStartUp(path); }},
        {"an older auto file naming it",
         [&] {
             qint32 r = -1;
             jobs->LoadSKAutoFile(tempPath("jobs/locked.qxa"), r);
             return r == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::optional<QString>& password : {std::optional<QString>(), std::optional<QString>("guess")}) {
            host.password_ = password;
            host.passwordPrompts = 0;
            host.reports.clear();
            ui().Answer(vb::vbOK); // the refusal
            EXPECT_FALSE(c.load());
            EXPECT_EQ(host.passwordPrompts, 1);
            // Refused before its report, leaving the station's password and
            // mode, and nothing written back as a sound file.
            EXPECT_TRUE(host.reports.isEmpty());
            EXPECT_TRUE(ui().Shown().last().contains("The job was not loaded.")) << ui().Shown().last().toStdString();
            EXPECT_EQ(Sealbook(), before);
            EXPECT_EQ(ReadAll(path), forged);
            EXPECT_EQ(ReadAll(tempPath("jobs/locked.qxa")), olderAuto);
        }
    }
}

TEST_F(JobFilesLockTest, ARefusedAutoFileLeavesTheHandlersSettingsAsTheyWere)
{
    H950HdlrControl& handler = station->QXH950AutoHandler;
    // An auto file written with the handler's settings of its day, naming an
    // older locked job.
    const QString path = tempPath("jobs/locked.qx");
    SaveLockedJob(path, QByteArray(64, '\x11'));
    data().udtHandlerType = 1;
    SetHandlerSettings(handler, {"TRAY1", "TRAY2", "TUBE1", "TUBE2", "LASER", "PLCC32"});
    qint32 result = -1;
    jobs->SaveSKAutoFile(tempPath("jobs/locked.qxa"), result, true);
    ASSERT_EQ(result, 0) << ui().Shown().join('\n').toStdString();
    WriteAll(path, OlderCopy(path, QByteArray(64, '\x66')));
    WriteAll(tempPath("jobs/locked.qxa"), OlderAutoFileFor(tempPath("jobs/locked.qxa"), path));

    // The handler is set up otherwise since; the job's password is refused.
    const QStringList before{"SHUTTLE1", "SHUTTLE2", "REEL1", "REEL2", "NONE", "SOIC8"};
    SetHandlerSettings(handler, before);
    host.password_ = QStringLiteral("guess");
    ui().Answer(vb::vbOK); // the refusal
    jobs->LoadSKAutoFile(tempPath("jobs/locked.qxa"), result);
    EXPECT_NE(result, 0);
    EXPECT_EQ(HandlerSettings(handler), before);
}

TEST_F(JobFilesLockTest, AJobWhoseSetupIsRejectedLeavesTheStationsPasswordAndMode)
{
    const QString path = tempPath("jobs/locked.qx");
    SaveLockedJob(path, QByteArray(64, '\x11'));
    const SealbookState before = Sealbook();
    host.acceptReport = false;
    qint32 result = -1;
    jobs->LoadQxFile(path, QStringLiteral("locked.qx"), result);
    EXPECT_EQ(result, 150);
    EXPECT_EQ(host.reports.size(), 1);
    EXPECT_EQ(Sealbook(), before);

    // Taken, the job brings its own.
    host.acceptReport = true;
    jobs->LoadQxFile(path, QStringLiteral("locked.qx"), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Sealbook(), (SealbookState{false, true, true}));
}

TEST_F(JobFilesLockTest, AClientsLoadTakesASoundSetupWithoutItsReportAndRefusesAnOlderLock)
{
    const QString path = tempPath("jobs/locked.qx");
    const QByteArray pattern(64, '\x11');
    SaveLockedJob(path, pattern);
    Fill(QByteArray(64, 'x'));
    EXPECT_EQ(LoadForClient(path), 0);
    EXPECT_TRUE(host.reports.isEmpty());
    EXPECT_EQ(Buffer(pattern.size()), pattern);

    // The operator's own load still shows the report.
    bool ok = false;
    jobs->ExecLoadJobCmd(1, path, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(host.reports.size(), 1);

    // An older locked job: nobody can give its password, so it is refused
    // at once.
    engine().ChangeSealbookPassword(QStringLiteral("super"), QStringLiteral("station"));
    const QString older = tempPath("jobs/older.qx");
    WriteAll(older, OlderCopy(path, QByteArray(64, '\x66')));
    host.passwordPrompts = 0;
    EXPECT_NE(LoadForClient(older), 0);
    EXPECT_EQ(host.passwordPrompts, 0);
    EXPECT_TRUE(engine().CheckSealbookPassword(QStringLiteral("station")));
}

// The handler's older auto file naming an older job: in operator mode both
// are taken as they are (no backup, nothing converted), each told in a status
// line; in supervisor mode both are backed up as their loads read them and
// the job is saved in the current version.
TEST_F(JobFilesLockTest, AnOlderAutoFileAndItsJobAreConvertedOnlyInSupervisorMode)
{
    const QString job = tempPath("jobs/line4.qx");
    const QString autoFile = tempPath("jobs/line4.qxa");
    SaveJob(job, QByteArray(64, '\x11'));
    data().udtHandlerType = 1;
    qint32 result = -1;
    jobs->SaveSKAutoFile(autoFile, result, true);
    ASSERT_EQ(result, 0) << ui().Shown().join('\n').toStdString();
    const QByteArray olderJob = OlderCopy(job, QByteArray(64, '\x66'));
    WriteAll(job, olderJob);
    const QByteArray olderAuto = OlderAutoFileFor(autoFile, job);
    for (const bool operatorMode : {true, false}) {
        SCOPED_TRACE(operatorMode ? "operator mode" : "supervisor mode");
        WriteAll(job, olderJob);
        WriteAll(autoFile, olderAuto);
        QFile::remove(tempPath("jobs/line4_Backup.qx"));
        QFile::remove(tempPath("jobs/line4_Backup.qxa"));
        data().bStartInOperatorMode = operatorMode;
        host.statusLines.clear();
        if (!operatorMode)
            ui().Answer(vb::vbOK); // the older-version note
        EXPECT_EQ(jobs->Load(JobFiles::Origin::Handler, autoFile), 0) << events.texts.join('\n').toStdString();
        EXPECT_EQ(ReadAll(autoFile), olderAuto);
        EXPECT_EQ(host.statusLines.filter("is an older version. It was loaded as it is").size(), operatorMode ? 2 : 0)
            << host.statusLines.join('\n').toStdString();
        if (operatorMode) {
            EXPECT_EQ(ReadAll(job), olderJob);
            EXPECT_FALSE(QFileInfo::exists(tempPath("jobs/line4_Backup.qx")));
            EXPECT_FALSE(QFileInfo::exists(tempPath("jobs/line4_Backup.qxa")));
        } else {
            EXPECT_EQ(ReadAll(tempPath("jobs/line4_Backup.qx")), olderJob);
            EXPECT_EQ(ReadAll(tempPath("jobs/line4_Backup.qxa")), olderAuto);
            EXPECT_TRUE(ReadAll(job).startsWith("TarvoJob 2\n"));
        }
    }
    data().bStartInOperatorMode = false;
}

// A client's job-file load asks what the station's SilentClientJobs switch
// says, as every client call does: on, nobody is asked (the report is not
// shown); at 0, the operator confirms the setup as for Load A Job.
TEST_F(JobFilesLockTest, TheSilentClientJobsSwitchGovernsAClientsJobLoad)
{
    const QString path = tempPath("jobs/locked.qx");
    SaveLockedJob(path, QByteArray(64, '\x11'));
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "switch on" : "switch at 0");
        SetSilentClientJobs(silent);
        host.reports.clear();
        const ClientCallSilence call;
        EXPECT_EQ(jobs->Load(JobFiles::Origin::Client, path), 0);
        EXPECT_EQ(host.reports.size(), silent ? 0 : 1);
    }
    SetSilentClientJobs(true);
}

} // namespace

namespace {

class RefusedJobTest : public JobFilesLockTest
{
protected:
    // What a load may change, engine and station, one line each so that a
    // difference reads as one.
    QStringList Settings()
    {
        const SealbookState sealbook = Sealbook();
        return {
            "device " + engine().DeviceName(),
            "checksum " + engine().ChecksumText(),
            QStringLiteral("erase %1 blank check %2 verify %3 fill %4")
                .arg(engine().EraseOption())
                .arg(engine().BlankCheckOption())
                .arg(engine().VerifyMode())
                .arg(engine().DefaultBufferByte()),
            "buffer " + QString::fromLatin1(Buffer(DataBuffer::Instance().Size()).toHex()),
            "station device " + data().strDeviceName,
            "station file " + data().strFileName,
            "station job " + data().strJobName,
            "station note " + data().strJobNote,
            QStringLiteral("sealbook station %1 forged %2 operator %3")
                .arg(sealbook.stationAccepted)
                .arg(sealbook.forgedAccepted)
                .arg(sealbook.operatorMode),
        };
    }
    // Options unlike a fresh device's, so that a reset to them shows.
    void SetOptions(bool erase, qint32 verify)
    {
        bool blank = !erase;
        engine().EraseOption(erase);
        engine().BlankCheckOption(blank);
        engine().VerifyMode(verify);
    }
};

TEST_F(RefusedJobTest, ARefusedJobLeavesTheStationsJobAsItWasOnEveryLoadPath)
{
    // The job a refusal must not touch: its own device, options, data and
    // note, the station's password and supervisor mode.
    // The other job: another device and options, locked with "super" and
    // starting in operator mode; an auto file names it, and it was saved
    // again since, so the auto file no longer fits it.
    const QString other = tempPath("jobs/other.qx");
    ASSERT_EQ(engine().SelectDeviceByName(QStringLiteral("NV29F040"), false), 0);
    SetOptions(true, 2);
    data().strFileName = QStringLiteral("other.bin");
    data().strJobNote = QStringLiteral("other note");
    SaveLockedJob(other, QByteArray(48, '\x5a'));
    data().udtHandlerType = 1;
    data().strJobName = other;
    qint32 result = -1;
    jobs->SaveSKAutoFile(tempPath("jobs/stale.qxa"), result, true);
    ASSERT_EQ(result, 0) << ui().Shown().join('\n').toStdString();
    engine().ChangeSealbookPassword(QStringLiteral("station"), QStringLiteral("super"));
    SaveLockedJob(other, QByteArray(48, '\x5b'));
    const QString olderOther = tempPath("jobs/older-other.qx");
    WriteAll(olderOther, OlderCopy(other, QByteArray(48, '\x66')));

    const QString good = tempPath("jobs/good.qx");
    engine().SelectDeviceByName(kDevice, false);
    SetOptions(false, 1);
    data().strFileName = QStringLiteral("image.bin");
    data().strJobNote = QStringLiteral("good note");
    SaveJob(good, QByteArray(64, '\x31'));
    qint32 loaded = -1;
    jobs->LoadQxFile(good, QStringLiteral("good.qx"), loaded);
    ASSERT_EQ(loaded, 0) << events.texts.join('\n').toStdString();
    const QStringList before = Settings();
    ASSERT_EQ(before.last(), "sealbook station 1 forged 0 operator 0");

    using Origin = JobFiles::Origin;
    // Every origin of a job-file load, through the one door; the operator's
    // dialog is answered with the file.
    const auto door = [&](Origin origin) {
        return [this, origin](const QString& file) { return jobs->Load(origin, file) == 0; };
    };
    const auto dialog = [this](const QString&) { return jobs->Load(Origin::OperatorDialog) == 0; };
    const auto client = [&](Origin origin) {
        return [this, origin](const QString& file) {
            const NobodyThere call;
            return jobs->Load(origin, file) == 0;
        };
    };
    const QString damaged = tempPath("jobs/damaged.qx");
    {
        QByteArray bytes = ReadAll(good);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        WriteAll(damaged, bytes);
    }
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> load;
        QString file;
        bool acceptReport = true;
        bool failImport = false;
        bool dialog = false; // the operator picks the file in the open dialog
        int boxes = 0;       // the boxes that tell of the refusal
    };
    const Case cases[] = {
        {.name = "Load Job, report cancelled", .load = dialog, .file = other, .acceptReport = false, .dialog = true},
        {.name = "Load Job, older lock, password cancelled",
         .load = dialog,
         .file = olderOther,
         .dialog = true,
         .boxes = 1},
        {.name = "Load Job, settings the station cannot take",
         .load = dialog,
         .file = other,
         .failImport = true,
         .dialog = true,
         .boxes = 1},
        {.name = "Load Job, damaged", .load = dialog, .file = damaged, .dialog = true, .boxes = 1},
        {.name = "the command line, report cancelled",
         .load = door(Origin::CommandLine),
         .file = other,
         .acceptReport = false},
        {.name = "the command line, older lock, wrong password",
         .load = door(Origin::CommandLine),
         .file = olderOther,
         .boxes = 1},
        {.name = "the command line, damaged", .load = door(Origin::CommandLine), .file = damaged},
        {.name = "the last job taken back, report cancelled",
         .load = door(Origin::StartUpReload),
         .file = other,
         .acceptReport = false},
        {.name = "the last job taken back, damaged", .load = door(Origin::StartUpReload), .file = damaged},
        {.name = "the engine's own request, report cancelled",
         .load = door(Origin::EngineRequest),
         .file = other,
         .acceptReport = false},
        {.name = "the engine's own request, damaged", .load = door(Origin::EngineRequest), .file = damaged},
        {.name = "a client's load, older lock", .load = client(Origin::Client), .file = olderOther},
        {.name = "a client's load, damaged", .load = client(Origin::Client), .file = damaged},
        {.name = "a client's job, settings the station cannot take",
         .load = client(Origin::ClientJob),
         .file = other,
         .failImport = true},
        {.name = "a client's job, damaged", .load = client(Origin::ClientJob), .file = damaged},
        {.name = "the handler's auto file whose job changed since",
         .load = door(Origin::Handler),
         .file = tempPath("jobs/stale.qxa"),
         .boxes = 1},
        {.name = "the handler's auto file, damaged", .load = door(Origin::Handler), .file = damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.acceptReport = c.acceptReport;
        host.password_ = QStringLiteral("guess");
        if (QString(c.name).contains("cancelled"))
            host.password_.reset();
        events.failImport = c.failImport;
        host.calls.clear();
        host.statusLines.clear();
        if (c.dialog)
            ui().Answer(c.file);
        for (int i = 0; i < c.boxes; ++i)
            ui().Answer(vb::vbOK);
        const QByteArray file = ReadAll(c.file);
        EXPECT_FALSE(c.load(c.file));
        EXPECT_EQ(Settings(), before);
        EXPECT_FALSE(host.calls.contains("ApplyDefaultConfiguration(1)"));
        // Nothing was written back over the refused file.
        EXPECT_EQ(ReadAll(c.file), file);
        // One status line tells the refusal, naming the file.
        EXPECT_EQ(host.statusLines.filter("Failed to load ").size(), 1) << host.statusLines.join('\n').toStdString();
        EXPECT_EQ(host.statusLines.filter("Failed to load " + c.file + ".").size(), 1)
            << host.statusLines.join('\n').toStdString();
    }
    events.failImport = false;

    // The job kept is whole: taken again it is the same job.
    host.acceptReport = true;
    jobs->LoadQxFile(good, QStringLiteral("good.qx"), loaded);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(Settings(), before);
}

} // namespace

namespace {

// Every path that loads a job reads the file once: a file replaced after
// that read (here: the moment the engine opened it) is loaded, or refused,
// as it was read. A sound locked job replaced by a forged older copy of it
// (whose seal has no key) loads the sound job without asking a password;
// the forged copy replaced by the sound job asks for the forged copy's
// password, as what was read is the older file, and refused changes nothing.
TEST_F(JobFilesLockTest, AJobReplacedAfterItsReadLoadsOrRefusesWhatWasRead)
{
    const QString path = tempPath("jobs/race.qx");
    const QByteArray sound(64, '\x11');
    SaveLockedJob(path, sound);
    const QByteArray soundFile = ReadAll(path);
    const QByteArray forgedFile = OlderCopy(path, QByteArray(64, '\x66'));
    data().udtHandlerType = 1;
    qint32 result = -1;
    jobs->SaveSKAutoFile(tempPath("jobs/race.qxa"), result, true);
    ASSERT_EQ(result, 0) << ui().Shown().join('\n').toStdString();
    data().udtHandlerType = 0;

    struct Path
    {
        const char* name;
        std::function<bool()> load; // True: taken
        // For the older file read: the password prompts (a client cannot give
        // it; an auto file's integrity check refuses first) and boxes.
        int prompts;
        int boxes;
    };
    const Path paths[] = {
        {"Load Job", [&] { return LoadThroughLoadJob(path); }, 1, 1},
        {"a job named at start-up", [&] { return LoadAtStartUp(path); }, 1, 1},
        {"the last job taken back at start-up", [&] { return jobs->Load(JobFiles::Origin::StartUpReload, path) == 0; },
         1, 1},
        {"a client", [&] { return LoadForClient(path) == 0; }, 0, 0},
        {"an auto file naming it",
         [&] {
             data().udtHandlerType = 1;
             qint32 r = -1;
             jobs->LoadSKAutoFile(tempPath("jobs/race.qxa"), r);
             data().udtHandlerType = 0;
             return r == 0;
         },
         0, 1},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Read sound, then forged in its place: the sound job is loaded.
        WriteAll(path, soundFile);
        Fill(QByteArray(64, 'x'));
        host.passwordPrompts = 0;
        swapper->swapFile = path;
        swapper->swapTo = forgedFile;
        EXPECT_TRUE(p.load()) << events.texts.join('\n').toStdString();
        EXPECT_EQ(swapper->swaps, 1);
        swapper->swaps = 0;
        EXPECT_EQ(host.passwordPrompts, 0);
        EXPECT_EQ(Buffer(64), sound);

        // Read forged, then sound in its place: the forged job's lock is
        // asked for, and refused it changes nothing.
        engine().ChangeSealbookPassword(QStringLiteral("super"), QStringLiteral("station"));
        bool op = false, mark = false;
        engine().SealbookConfigure210(op, QString(), mark);
        const SealbookState before = Sealbook();
        WriteAll(path, forgedFile);
        Fill(QByteArray(64, 'y'));
        host.password_ = QStringLiteral("guess");
        host.passwordPrompts = 0;
        for (int i = 0; i < p.boxes; ++i)
            ui().Answer(vb::vbOK); // the refusal
        swapper->swapFile = path;
        swapper->swapTo = soundFile;
        EXPECT_FALSE(p.load());
        EXPECT_EQ(swapper->swaps, 1);
        swapper->swaps = 0;
        EXPECT_EQ(host.passwordPrompts, p.prompts);
        EXPECT_EQ(Buffer(64), QByteArray(64, 'y'));
        EXPECT_EQ(Sealbook(), before);
    }
}

} // namespace

namespace {

// A linked job whose data file changed or vanished since the save is
// refused, and the status line (and the box, where the operator loaded it
// through Load Job) names the data file and what is wrong with it.
TEST_F(JobFilesTest, ALinkedJobWhoseDataFileChangedOrVanishedIsToldNamingTheFile)
{
    const QString path = tempPath("jobs/linked.qx");
    SaveJob(path, QByteArray(64, '\x31'));
    const QString dataFile = tempPath("jobs/pattern.bin");
    const QByteArray pattern(1000, '\x42');
    WriteAll(dataFile, pattern);
    {
        // The same job linking its data file, sealed as the engine seals.
        QString reason;
        std::optional<JobFile> job = JobFile::Read(path, reason);
        ASSERT_TRUE(job) << reason.toStdString();
        const QString section = QStringLiteral("DataPattern");
        job->Set(section, "FileName", "pattern.bin");
        job->Set(section, "Linked", "1");
        job->Set(section, "LinkedPath", dataFile);
        job->Set(section, "LinkedSize", QString::number(pattern.size()));
        job->Set(section, "LinkedSha256",
                 QString::fromLatin1(QCryptographicHash::hash(pattern, QCryptographicHash::Sha256).toHex()));
        const QStringList keys{"LoadType", "LoadFill", "LoadSize",          "LoadClear",         "LoadAutoLow",
                               "LoadLow",  "LoadHigh", "LoadBufferAddress", "LoadWordAddressing"};
        const QStringList values{"0", "255", "65536", "1", "0", "0", "4294967295", "0", "0"};
        for (int i = 0; i < keys.size(); ++i)
            job->Set(section, keys[i], values[i]);
        job->hasData = false;
        job->data.clear();
        WriteAll(path, job->Serialize());
    }
    // Its data file where the station looks for it when the job is saved
    // again after the load.
    data().strFilePath = tempPath("jobs/");
    bool ok = false;
    jobs->ExecLoadJobCmd(1, path, ok);
    ASSERT_TRUE(ok) << events.texts.join('\n').toStdString();
    ASSERT_EQ(Buffer(pattern.size()), pattern);

    struct Case
    {
        const char* name;
        std::function<void()> damage;
        const char* fault;
        bool operatorsLoadJob; // through the open dialog: a box too
    };
    const Case cases[] = {
        {"changed, Load Job", [&] { WriteAll(dataFile, QByteArray(1000, '\x43')); }, "has changed", true},
        {"vanished, Load Job", [&] { QFile::remove(dataFile); }, "cannot be opened", true},
        {"vanished, a client", [&] { QFile::remove(dataFile); }, "cannot be opened", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        host.statusLines.clear();
        const int boxes = ui().Shown().size();
        if (c.operatorsLoadJob) {
            ui().Answer(path);     // the open dialog
            ui().Answer(vb::vbOK); // the refusal
            jobs->ExecLoadJobCmd(0, QString(), ok);
        } else {
            ok = LoadForClient(path) == 0;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(host.statusLines.size(), 1) << host.statusLines.join('\n').toStdString();
        const QString line = host.statusLines.first();
        EXPECT_TRUE(line.startsWith("Failed to load " + path + ". ") && line.contains(dataFile)
                    && line.contains(c.fault))
            << line.toStdString();
        if (c.operatorsLoadJob) {
            ASSERT_EQ(ui().Shown().size(), boxes + 2); // the dialog and the box
            EXPECT_TRUE(ui().Shown().last().contains(line)) << ui().Shown().last().toStdString();
        } else {
            EXPECT_EQ(ui().Shown().size(), boxes);
        }
        EXPECT_EQ(Buffer(pattern.size()), pattern);
        WriteAll(dataFile, pattern);
    }
}

} // namespace
