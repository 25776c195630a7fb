#pragma once

#include "UiService.h"

#include <QList>
#include <QPointer>

class QMessageBox;

// The service of an operator's station: real Qt dialogs. The only place in
// the program that opens a QMessageBox, QInputDialog, QFileDialog or
// QPrintDialog.
class QtUiService : public UiService
{
public:
    // Also appends every box shown to this file (TARVO_UI_LOG), in the
    // format of ScriptedUiService::LogLine.
    void SetLogFile(const QString& path) { m_logFile = path; }
    // Also prints "box open: <title>" on stdout once a message box waits
    // (TARVO_REPORT_SHOWN), so that a watching process knows.
    void SetReportOpenBoxes(bool report) { m_reportOpenBoxes = report; }

    int MsgBox(const QString& prompt, int buttons, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     bool* cancelled = nullptr) override;
    QString GetOpenFileName(const FileDialogRequest& request) override;
    QString BrowseForFolder(const QString& prompt, const QString& initialDir) override;
    using UiService::ShowPrinter;
    bool ShowPrinter(PrintTarget& target, const PrintDialogRequest& request) override;
    int ShowModal(QDialog* dialog) override;
    void EndOpenBoxes() override;
    void CancelOpenBoxes(quint64 span) override;

protected:
    QString AskSaveFileName(const FileDialogRequest& request) override;

private:
    void Log(const QString& title, const QString& text, const QString& buttons, const QString& answer) const;

    QString m_logFile;
    bool m_reportOpenBoxes = false;
    // A box or dialog that waits in its own loop, with the spans it was
    // opened in.
    struct OpenWait
    {
        quint64 serial;
        QPointer<QDialog> dialog; // none: a dialog Qt makes itself (file, folder, print)
        bool messageBox;
        int buttons;
        QList<quint64> spans;
        // For a dialog Qt makes: the dialogs already shown when it opened.
        QList<QPointer<QWidget>> shownBefore;
    };
    QList<OpenWait> m_open; // innermost last
    quint64 m_nextSerial = 1;
    // A box or dialog begins (or ends) its wait.
    quint64 BeginWait(QDialog* dialog, bool messageBox = false, int buttons = 0);
    void EndWait(quint64 serial);
    // The dialogs Qt made for an open wait of its own.
    QList<QDialog*> UnheldDialogs(const OpenWait& open) const;
    // Every dialog but the message boxes that waits: cancelled.
    static void RejectOpenDialogs();
};
