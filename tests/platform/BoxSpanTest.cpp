// Boxes and dialogs belong to the spans of work they were opened in: ending a
// span's work cancels its own and leaves the operator's as they are, and a
// span nobody attends shows nothing at all.
#include "TestEnv.h"

#include "platform/BoxSpan.h"
#include "platform/QtUiService.h"
#include "platform/ScriptedUiService.h"
#include "platform/UiService.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace vb;

namespace {

class BoxSpanTest : public TarvoTest
{};

// The operator's dialog: a text typed into it.
class TypedDialog : public QDialog
{
public:
    TypedDialog()
    {
        setWindowTitle(QStringLiteral("Change Password"));
        edit = new QLineEdit(this);
        edit->setText(QStringLiteral("newpass1"));
    }
    QLineEdit* edit;
};

// A span nobody is there for: it keeps what it was not shown.
class Unanswered : public BoxSpan
{
public:
    bool Unattended() override { return true; }
    void Unshown(const QString& title, const QString& text) override { told << title + "|" + text; }
    QStringList told;
};

} // namespace

TEST_F(BoxSpanTest, EndingASpansWorkCancelsItsBoxesAndKeepsTheOperatorsDialog)
{
    QtUiService service;
    // Whatever goes wrong, nothing waits for ever.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { service.EndOpenBoxes(); });
    watchdog.start(20000);

    TypedDialog operatorDialog;
    int boxAnswer = -1;
    QString fileAnswer = QStringLiteral("not asked");
    int jobDialogResult = -1;
    bool keptWhileCancelled = true;
    QTimer::singleShot(0, [&] {
        // A job runs inside the operator's dialog (its loop delivers it).
        const BoxSpan job;
        // Each box of the job is cancelled while it waits; once it has
        // returned, the operator's dialog must still be up (a cancel that
        // reached it would have hidden it by then).
        const auto cancelSoon = [&] { QTimer::singleShot(50, [&] { service.CancelOpenBoxes(job.Id()); }); };
        const auto operatorDialogKept = [&] { keptWhileCancelled &= operatorDialog.isVisible(); };
        cancelSoon();
        boxAnswer = service.MsgBox(QStringLiteral("Insert next device"), vbOKCancel, QStringLiteral("Program"));
        operatorDialogKept();
        cancelSoon();
        QDialog jobDialog;
        jobDialogResult = service.ShowModal(&jobDialog);
        operatorDialogKept();
        // A dialog Qt makes itself.
        cancelSoon();
        fileAnswer = service.GetOpenFileName({QStringLiteral("Open"), QString(), tempPath(), QString(), QString()});
        operatorDialogKept();
        QTimer::singleShot(0, [&] { operatorDialog.accept(); });
    });
    EXPECT_EQ(service.ShowModal(&operatorDialog), int(QDialog::Accepted));
    EXPECT_TRUE(watchdog.isActive());
    EXPECT_EQ(boxAnswer, vbCancel);
    EXPECT_EQ(jobDialogResult, int(QDialog::Rejected));
    EXPECT_EQ(fileAnswer, QString());
    EXPECT_TRUE(keptWhileCancelled);
    EXPECT_EQ(operatorDialog.edit->text(), "newpass1");
}

TEST_F(BoxSpanTest, ASpanNobodyAttendsShowsNoBoxAndTakesTheSilentAnswers)
{
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "Qt");
        std::unique_ptr<UiService> service;
        if (scripted) {
            // An attended box inside takes the script's one answer; any
            // other would find none and fail the test.
            auto script = std::make_unique<ScriptedUiService>(QStringList{"7"});
            script->SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
            service = std::move(script);
        } else {
            service = std::make_unique<QtUiService>();
        }
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] { service->EndOpenBoxes(); });
        watchdog.start(20000);

        Unanswered call;
        EXPECT_EQ(service->MsgBox(QStringLiteral("Error loading the file!"), vbYesNo + vbCritical,
                                  QStringLiteral("File Loading")),
                  vbOK);
        bool cancelled = false;
        EXPECT_EQ(service->InputBox(QStringLiteral("Enter Job ID"), QStringLiteral("job ID"), QStringLiteral("7"),
                                    &cancelled),
                  QString());
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(service->GetOpenFileName({QStringLiteral("Open"), QString(), tempPath(), QString(), QString()}),
                  QString());
        EXPECT_EQ(service->GetSaveFileName(
                      {QStringLiteral("Save As"), QString(), tempPath(), QStringLiteral("a"), QStringLiteral("qx")}),
                  QString());
        EXPECT_EQ(service->BrowseForFolder(QStringLiteral("Log folder"), tempPath()), QString());
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Job Setup Verification"));
        EXPECT_EQ(service->ShowModal(&dialog), int(QDialog::Rejected));
        EXPECT_EQ(call.told,
                  (QStringList{"File Loading|Error loading the file!", "job ID|", "Open|", "Save As|", "Log folder|",
                               "Job Setup Verification|"}));
        if (scripted) {
            // The innermost span decides.
            const BoxSpan attended;
            EXPECT_EQ(service->MsgBox(QStringLiteral("Overwrite?"), vbYesNo, QString()), vbNo);
        }
        EXPECT_TRUE(watchdog.isActive());
    }
}
