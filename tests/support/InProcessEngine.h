#pragma once

// The simulated engine (QXPgmr.ocx from the build folder) in the test's own
// process, to write or change what a station started later finds: a job
// file, an auto file, the engine's settings.

#include "TestEnv.h"

#include "engine/QXPgmrControl.h"
#include "operation/JobTabSettings.h"
#include "platform/Companion.h"

#include <QFileInfo>
#include <QLibrary>
#include <functional>
#include <utility>

// Registers the engine's plug-in in the test's registry and attaches a new
// control of it to engine; False when the plug-in does not register.
inline bool AttachInProcessEngine(QXPgmrControl& engine)
{
    QLibrary library(QFileInfo(BinDir() + QStringLiteral("/QXPgmr.ocx")).canonicalFilePath());
    const auto reg = reinterpret_cast<long (*)()>(library.resolve("DllRegisterServer"));
    if (!reg || reg() != companion::S_OK)
        return false;
    engine.Attach(companion::CreateControl(QString::fromLatin1(QXPgmrControl::ClassName)));
    return true;
}

// Attaches the engine, starts it from the build folder with the shipped
// algorithm database and selects the device, as a station does before it
// saves a job.
inline void StartInProcessEngine(QXPgmrControl& engine, const QString& deviceName)
{
    ASSERT_TRUE(AttachInProcessEngine(engine));
    engine.StartupValue108(BinDir());
    ASSERT_EQ(engine.LoadAlgorithmDatabase("qxalg.db"), 0);
    QString device = deviceName;
    ASSERT_EQ(engine.SelectDeviceByName(device, false), 0);
}

// A row of a tab section: its text and its flag.
using TabRow = std::pair<QString, QString>;

// Writes the rows of every tab section (five for each of the seven actions)
// into the job the engine is saving, as the station does when the engine asks
// for them (SealbookExport); row(action, row) gives each row.
inline void WriteTabRows(QXPgmrControl& engine, const std::function<TabRow(int action, int row)>& row)
{
    for (int action = 1; action < 8; ++action)
        for (int index = 0; index <= 4; ++index) {
            const QString section = "GUI-" + JobTabSettings::PlaceholderName(action);
            auto [text, flag] = row(action, index);
            qint32 status = 0;
            engine.WriteSealbookValue(section, QStringLiteral("Selection%1").arg(index), QString(), text,
                                      JobTabSettings::kTextKind, status);
            engine.WriteSealbookValue(section, QStringLiteral("EnableSelection%1").arg(index), QString(), flag,
                                      JobTabSettings::kFlagKind, status);
        }
}

// Answers the engine's questions while a job is saved in this process: the
// data pattern's name and the job's note where they are given, and the tab
// sections the station writes into every job, each row empty, as the station
// writes a row it has nothing in.
class JobSaveAnswers : public IEventSink
{
public:
    explicit JobSaveAnswers(QXPgmrControl& engine, QString dataFileName = {}, QString note = {})
        : m_engine(engine),
          m_dataFileName(std::move(dataFileName)),
          m_note(std::move(note))
    {
    }
    void Fire(const QString& name, QVariantList& args) override
    {
        if (name == QLatin1String("RequestJobSettingText24") && !m_dataFileName.isEmpty() && !args.isEmpty())
            args[0] = m_dataFileName;
        else if (name == QLatin1String("RequestSealbookNote") && !m_note.isEmpty())
            m_engine.SealbookNoteText(m_note);
        else if (name == QLatin1String("SealbookExport"))
            WriteTabRows(m_engine, [](int, int) { return TabRow{QString(), QStringLiteral("1")}; });
    }

private:
    QXPgmrControl& m_engine;
    QString m_dataFileName;
    QString m_note;
};

// What a job saved in this process holds: its device, the data file loaded
// into it (none when empty), its Sealbook password (none when empty) and
// whether it starts in operator mode; the data pattern's name and the note
// the engine asks for while saving (not answered when empty).
struct InProcessJob
{
    QString device{};
    QString pattern{};
    QString password{};
    bool operatorMode = false;
    QString dataFileName{};
    QString note{};
};

// Saves the job at path with a new engine in this process, answered by
// JobSaveAnswers.
inline void SaveInProcessJob(const QString& path, const InProcessJob& job)
{
    QXPgmrControl engine;
    ASSERT_NO_FATAL_FAILURE(StartInProcessEngine(engine, job.device));
    if (!job.pattern.isEmpty()) {
        QString pattern = job.pattern;
        qint32 type = 0;
        ASSERT_EQ(engine.LoadDataFileAs(pattern, type), 0);
    }
    bool startInOperatorMode = job.operatorMode;
    bool markInput = false;
    engine.SealbookConfigure210(startInOperatorMode, job.password, markInput);
    JobSaveAnswers answers(engine, job.dataFileName, job.note);
    engine.Control()->SetEventSink(&answers);
    ASSERT_EQ(engine.SaveJobFile(path), 0);
    engine.Control()->SetEventSink(nullptr);
}
