/*
 * Shows the station's message boxes, input box, file and folder dialogs, print dialog and modal
 * dialogs, and lets them be ended from outside. Each entry point first checks shutdown::Requested,
 * then BoxSpan::UnattendedNow, and shows a dialog only when neither applies. While a dialog runs,
 * BeginWait records an OpenWait in m_open and a scope guard's EndWait removes it, with a
 * shutdown::NestedLoop held around the wait. EndOpenBoxes and CancelOpenBoxes walk m_open to close
 * what is open, and each shown dialog's answer is written through Log to m_logFile.
 */
#include "QtUiService.h"

#include "BoxSpan.h"
#include "PrintTarget.h"
#include "ScriptedUiService.h"
#include "StationShutdown.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>

namespace {

// Pairs one vb answer code with its QMessageBox button; kButtons is read both ways, by ButtonFor
// and by AnswerFor.
struct ButtonOfAnswer
{
    int answer;
    QMessageBox::StandardButton button;
};
constexpr ButtonOfAnswer kButtons[] = {
    {vb::vbOK, QMessageBox::Ok},       {vb::vbCancel, QMessageBox::Cancel}, {vb::vbAbort, QMessageBox::Abort},
    {vb::vbRetry, QMessageBox::Retry}, {vb::vbIgnore, QMessageBox::Ignore}, {vb::vbYes, QMessageBox::Yes},
    {vb::vbNo, QMessageBox::No},
};

// Looks the answer up in kButtons; an answer missing from the table gets an Ok button.
QMessageBox::StandardButton ButtonFor(int answer)
{
    for (const ButtonOfAnswer& b : kButtons)
        if (b.answer == answer)
            return b.button;
    return QMessageBox::Ok;
}

// The reverse lookup; a button missing from the table, such as NoButton when nothing was clicked,
// gives 0.
int AnswerFor(QMessageBox::StandardButton button)
{
    for (const ButtonOfAnswer& b : kButtons)
        if (b.button == button)
            return b.answer;
    return 0;
}

// Only the bits under 0x70 choose the icon, so the button bits of the same value do not matter
// here; any other value there gives no icon.
QMessageBox::Icon IconFor(int buttons)
{
    switch (buttons & 0x70) {
    case vb::vbCritical: return QMessageBox::Critical;
    case vb::vbQuestion: return QMessageBox::Question;
    case vb::vbExclamation: return QMessageBox::Warning;
    case vb::vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Boxes belong to the window the operator is working in.
QWidget* Owner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The dialog's starting path: initialDir "/data" with fileName "a.txt" gives "/data/a.txt"; an
// empty fileName gives the folder alone; an empty folder gives the bare file name.
QString InitialPath(const FileDialogRequest& request)
{
    if (request.fileName.isEmpty())
        return request.initialDir;
    return request.initialDir.isEmpty() ? request.fileName : QDir(request.initialDir).filePath(request.fileName);
}

} // namespace

// One line per answered dialog, built and appended by ScriptedUiService's helpers, so both
// services log the same way.
void QtUiService::Log(const QString& title, const QString& text, const QString& buttons, const QString& answer) const
{
    ScriptedUiService::AppendLogLine(m_logFile, ScriptedUiService::LogLine(title, text, buttons, answer));
}

int QtUiService::MsgBox(const QString& prompt, int buttons, const QString& title)
{
    // At shutdown the box is not shown, yet its default answer is still logged as if chosen.
    if (shutdown::Requested()) {
        const int answer = vb::DefaultAnswer(buttons);
        Log(title, prompt, QString::number(buttons), QString::number(answer));
        return answer;
    }
    // An unattended span records the box as unshown and answers vbOK without logging; the caller
    // never waits on the operator.
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        span->Unshown(title, prompt);
        return vb::vbOK;
    }
    QMessageBox box(IconFor(buttons), title, prompt, QMessageBox::NoButton, Owner());
    const QList<int> answers = vb::ButtonAnswers(buttons);
    for (int answer : answers)
        box.addButton(ButtonFor(answer));
    box.setDefaultButton(ButtonFor(vb::DefaultAnswer(buttons)));
    // The zero-delay timer fires only once exec's loop is running, so the line is printed when the
    // box is really open; the timer is parented to the box and dies with it.
    if (m_reportOpenBoxes) {
        QTimer::singleShot(0, &box, [title] {
            std::printf("box open: %s\n", qPrintable(title));
            std::fflush(stdout);
        });
    }
    {
        // Registering the wait lets EndOpenBoxes and CancelOpenBoxes find this box; the guard
        // removes the entry however exec is left, and the NestedLoop object lives exactly as long
        // as the exec.
        const quint64 wait = BeginWait(&box, true, buttons);
        const auto ended = qScopeGuard([&] { EndWait(wait); });
        const shutdown::NestedLoop waiting;
        box.exec();
    }
    int answer = AnswerFor(box.standardButton(box.clickedButton()));
    // A box closed by its window's close button clicks none of the offered buttons: it counts as
    // Cancel when Cancel was offered, else as the default answer.
    if (!answers.contains(answer)) // closed without a button
        answer = answers.contains(vb::vbCancel) ? vb::vbCancel : vb::DefaultAnswer(buttons);
    Log(title, prompt, QString::number(buttons), QString::number(answer));
    return answer;
}

QString QtUiService::InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled)
{
    if (shutdown::Requested()) {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        span->Unshown(title, QString());
        if (cancelled)
            *cancelled = true;
        return {};
    }
    QInputDialog dialog(Owner());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    bool ok = false;
    {
        const quint64 wait = BeginWait(&dialog);
        const auto ended = qScopeGuard([&] { EndWait(wait); });
        const shutdown::NestedLoop waiting;
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (cancelled)
        *cancelled = !ok;
    // A cancelled input is logged and returned as an empty answer.
    const QString answer = ok ? dialog.textValue() : QString();
    Log(title, prompt, QStringLiteral("InputBox"), answer);
    return answer;
}

QString QtUiService::GetOpenFileName(const FileDialogRequest& request)
{
    if (shutdown::Requested())
        return {};
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        span->Unshown(request.title, QString());
        return {};
    }
    // The static dialog function builds its own dialog, so there is no pointer to register;
    // BeginWait instead notes the dialogs already visible, and UnheldDialogs later finds the new
    // one as the difference.
    const quint64 wait = BeginWait(nullptr);
    const auto ended = qScopeGuard([&] { EndWait(wait); });
    const shutdown::NestedLoop waiting;
    const QString answer = QFileDialog::getOpenFileName(Owner(), request.title, InitialPath(request), request.filter);
    Log(request.title, InitialPath(request), QStringLiteral("Open"), answer);
    return answer;
}

namespace {

// The save dialog names the file the one rule (WithDefaultExtension) will
// write before it asks whether to replace it: its own default suffix is
// added only to a name without any dot, "line.B" included.
class SaveDialog : public QFileDialog
{
public:
    // Keeps the extension and filter so accept can apply WithDefaultExtension to the operator's
    // choice.
    SaveDialog(QWidget* owner, const FileDialogRequest& request)
        : QFileDialog(owner, request.title, InitialPath(request), request.filter),
          m_extension(request.defaultExtension),
          m_filter(request.filter)
    {
    }

    // Only a single selected file is renamed, and the new name is selected before
    // QFileDialog::accept runs its own checks on it.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QString named = WithDefaultExtension(files[0], m_extension, m_filter);
            if (named != files[0])
                selectFile(named);
        }
        QFileDialog::accept();
    }

private:
    QString m_extension;
    QString m_filter;
};

} // namespace

QString QtUiService::AskSaveFileName(const FileDialogRequest& request)
{
    if (shutdown::Requested())
        return {};
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        span->Unshown(request.title, QString());
        return {};
    }
    SaveDialog dialog(Owner(), request);
    const quint64 wait = BeginWait(&dialog);
    const auto ended = qScopeGuard([&] { EndWait(wait); });
    const shutdown::NestedLoop waiting;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the type's extension itself, so that it asks about
    // replacing the file that will really be written.
    dialog.setDefaultSuffix(request.defaultExtension);
    // value(0) yields an empty string when nothing is selected.
    const QString answer = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    Log(request.title, InitialPath(request), QStringLiteral("Save"), answer);
    return answer;
}

QString QtUiService::BrowseForFolder(const QString& prompt, const QString& initialDir)
{
    if (shutdown::Requested())
        return {};
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        span->Unshown(prompt, QString());
        return {};
    }
    const quint64 wait = BeginWait(nullptr);
    const auto ended = qScopeGuard([&] { EndWait(wait); });
    const shutdown::NestedLoop waiting;
    const QString answer = QFileDialog::getExistingDirectory(Owner(), prompt, initialDir);
    Log(QString(), prompt, QStringLiteral("Folder"), answer);
    return answer;
}

bool QtUiService::ShowPrinter(PrintTarget& target, const PrintDialogRequest& request)
{
    if (shutdown::Requested())
        return false;
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        span->Unshown(request.title, QString());
        return false;
    }
    const quint64 wait = BeginWait(nullptr);
    const auto ended = qScopeGuard([&] { EndWait(wait); });
    const shutdown::NestedLoop waiting;
    const bool confirmed = target.Ask(Owner(), request.title, request.hasSelection);
    // A confirmed job logs its PDF path, or the printer's name when printing to a printer; a
    // refused one logs "2".
    Log(request.title, QString(), QStringLiteral("Print"),
        confirmed ? (target.PdfFile().isEmpty() ? target.PrinterName() : target.PdfFile()) : QStringLiteral("2"));
    return confirmed;
}

int QtUiService::ShowModal(QDialog* dialog)
{
    if (shutdown::Requested()) {
        // The dialog's own cancel runs, as the operator's Cancel would: its
        // opener takes its usual cancel way, and a window shown again until
        // it is cancelled is not shown again and again.
        dialog->reject();
        return QDialog::Rejected;
    }
    const QString title = dialog->windowTitle();
    const QString name = dialog->objectName();
    if (BoxSpan* span = BoxSpan::UnattendedNow()) {
        // Its cancel runs, as at shutdown.
        span->Unshown(title.isEmpty() ? name : title, QString());
        dialog->reject();
        return QDialog::Rejected;
    }
    // Rejected stays the result only if exec never runs.
    int result = QDialog::Rejected;
    {
        const quint64 wait = BeginWait(dialog);
        const auto ended = qScopeGuard([&] { EndWait(wait); });
        const shutdown::NestedLoop waiting;
        result = dialog->exec();
    }
    Log(title, name, QStringLiteral("Modal"), QString::number(result));
    return result;
}

// Message boxes end through their default button, as if the operator had pressed it, or are
// rejected when they have none; then RejectOpenDialogs closes every other visible dialog.
void QtUiService::EndOpenBoxes()
{
    // Each ended box returns from its own exec once control is back in it.
    for (const OpenWait& open : std::as_const(m_open)) {
        auto* box = qobject_cast<QMessageBox*>(open.dialog.data());
        if (!open.messageBox || !box)
            continue;
        if (QAbstractButton* button = box->defaultButton())
            button->click();
        else
            box->done(QDialog::Rejected);
    }
    RejectOpenDialogs();
}

// Works on a copy, since clicking or rejecting can start code that changes m_open while the loop
// walks it.
void QtUiService::CancelOpenBoxes(quint64 span)
{
    // Innermost first; each returns from its exec once control is back in it.
    const QList<OpenWait> open = m_open;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        // Only waits begun while this span was open are cancelled, as BeginWait captured the open
        // span ids then.
        if (!it->spans.contains(span))
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(it->dialog.data()); box && it->messageBox) {
            // The button vb::CancelAnswer picks for the box's buttons is clicked; a box without
            // that button is ended as Rejected.
            if (QAbstractButton* button = box->button(ButtonFor(vb::CancelAnswer(it->buttons))))
                button->click();
            else
                box->done(QDialog::Rejected);
        } else if (it->dialog) {
            it->dialog->reject();
        } else {
            // A wait with no dialog of its own rejects the dialogs that appeared after it began
            // and that no other wait holds.
            for (QDialog* dialog : UnheldDialogs(*it))
                dialog->reject();
        }
    }
}

quint64 QtUiService::BeginWait(QDialog* dialog, bool messageBox, int buttons)
{
    // Serials only grow, so EndWait removes exactly its own entry even when waits end out of
    // order.
    OpenWait open{m_nextSerial++, dialog, messageBox, buttons, BoxSpan::OpenIds(), {}};
    if (!dialog) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && qobject_cast<QDialog*>(window))
                open.shownBefore.append(window);
    }
    m_open.append(open);
    return open.serial;
}

void QtUiService::EndWait(quint64 serial)
{
    m_open.removeIf([&](const OpenWait& open) { return open.serial == serial; });
}

// Visible dialogs that were not visible when the wait began and that no entry in m_open registered
// as its own.
QList<QDialog*> QtUiService::UnheldDialogs(const OpenWait& open) const
{
    QList<QDialog*> dialogs;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog || !dialog->isVisible() || open.shownBefore.contains(window))
            continue;
        const bool held =
            std::any_of(m_open.cbegin(), m_open.cend(), [&](const OpenWait& other) { return other.dialog == dialog; });
        if (!held)
            dialogs.append(dialog);
    }
    return dialogs;
}

// Message boxes are skipped here because EndOpenBoxes has already ended them through their default
// buttons.
void QtUiService::RejectOpenDialogs()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && !qobject_cast<QMessageBox*>(dialog))
            dialog->reject();
    }
}
