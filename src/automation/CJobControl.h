#pragma once

// The job control automation class: another program resets the job, sets job
// parameters by name, loads a data pattern, loads and saves job files and
// handler job files, aborts and begins a job, and is told of its end. Every
// member forwards to CJobControlImpl; failures reach the client as errors of
// source "CJobControl" with a fixed text.

#include "AutomationObject.h"
#include "mainwindow/JobGuard.h"

class CJobControl : public AutomationObject
{
    Q_OBJECT
public:
    explicit CJobControl(QObject* parent = nullptr);
    ~CJobControl() override;

    bool Started() const { return m_started; }

    void SetDefaultConfiguration();
    void SetJobParameter(const QString& sName, const QString& sValue);
    void LoadPatternFile(const QString& sPath, int lType);
    void Abort();
    void BeginJob(int lQuantity);
    void LoadQxFile(const QString& sPath);
    void SaveQxFile(const QString& sPath);
    void LoadAqxFile(const QString& sPath);
    void SaveAqxFile(const QString& sPath);

    // The FileTypes codes LoadPatternFile takes.
    static bool IsFileType(int lType);

signals:
    void NotifyJobComplete(int lResult);

private:
    // False (and the client told) when ok is False.
    bool RaiseJobControlError(bool ok, qint32 code, const QString& text);
    bool RequireFileExists(const QString& sPath);
    // A full path the system can take (ClientFileName.h); else code.
    bool RequireClientFileName(const QString& sPath, qint32 code);
    bool RequireAutoHandlerMode();
    // A member that changes the job: refused while the job is in operator
    // mode, as the windows refuse the operator.
    // Refused (with its error) when the job guard keeps the change from a
    // client in operator mode.
    bool RequireSupervisorMode(JobGuard::Change change);
    // Runs f, turning a failed engine call into the client's error.
    template <class F>
    bool Guard(F&& f);
    bool m_started = false;
};
