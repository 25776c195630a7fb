/*
 * Checks the button-set helpers, the scripted UI service, the Qt UI service, the file-filter and
 * default-extension helpers, and the environment-driven choice of the default service. The
 * scripted service takes one answer string per box in call order. It keeps a tab-separated record
 * of each box in Shown() and can append the same lines to a log file. It reports an unanswered or
 * invalid box through its failure handler and still returns the box's default. Tests that drive
 * real Qt dialogs queue a zero-delay timer before the blocking call, so the lambda runs inside the
 * dialog's own event loop.
 */
#include "TestEnv.h"

#include "platform/PrintTarget.h"
#include "platform/QtUiService.h"
#include "platform/ScriptedUiService.h"
#include "platform/BoxSpan.h"
#include "platform/UiService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vb;

namespace {

// Returns "<missing>" when the file cannot be opened, so a log comparison fails with visible text
// instead of matching an empty file.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Truncate drops any earlier content, so the file holds exactly data afterwards, as the log test's
// "earlier line" setup needs.
void WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// A dialog that notes whether its own confirm or cancel code ran.
class ProbeDialog : public QDialog
{
public:
    // Both flags are set before the base call, so a test can tell whether the service closed the
    // dialog through its own accept() or reject() rather than only by result code.
    bool accepted = false;
    bool rejected = false;
    void accept() override
    {
        accepted = true;
        QDialog::accept();
    }
    void reject() override
    {
        rejected = true;
        QDialog::reject();
    }
};

// A scripted service whose failure handler records instead of failing.
struct Recorder
{
    QStringList failures;
    // The handler captures this, so the Recorder must outlive the service it makes; every failure
    // message is appended to failures in call order.
    std::unique_ptr<ScriptedUiService> make(QStringList answers, ScriptedUiService::WhenExhausted mode)
    {
        auto service = std::make_unique<ScriptedUiService>(std::move(answers), mode);
        service->SetFailureHandler([this](const QString& what) { failures.append(what); });
        return service;
    }
};

// buttons is a MsgBox style value (button set, default-button bits and icon added together);
// answer is the button id expected back.
struct DefaultCase
{
    int buttons;
    int answer;
};

// The default button of each button set, with the default-button bits, an
// icon mixed in, and a default button the set does not have.
const DefaultCase kDefaults[] = {
    {vbOKOnly, vbOK},
    {vbOKCancel, vbOK},
    {vbOKCancel + vbDefaultButton2, vbCancel},
    {vbAbortRetryIgnore, vbAbort},
    {vbAbortRetryIgnore + vbDefaultButton3, vbIgnore},
    {vbYesNoCancel + vbDefaultButton2, vbNo},
    {vbYesNoCancel + vbDefaultButton3 + vbExclamation, vbCancel},
    {vbYesNo + vbQuestion, vbYes},
    {vbYesNo + vbQuestion + vbDefaultButton2, vbNo},
    {vbRetryCancel + vbCritical, vbRetry},
    {vbOKOnly + vbInformation + vbDefaultButton3, vbOK},
    {vbYesNo + vbDefaultButton3, vbYes},
};

// Gives the tests below tempPath for scratch files.
class UiServiceTest : public TarvoTest
{};

} // namespace

TEST_F(UiServiceTest, ButtonSetsAndTheirDefaults)
{
    // Icon and default-button bits leave the button set and its order unchanged.
    EXPECT_EQ(ButtonAnswers(vbYesNoCancel + vbQuestion), (QList<int>{vbYes, vbNo, vbCancel}));
    EXPECT_EQ(ButtonAnswers(vbAbortRetryIgnore + vbDefaultButton2), (QList<int>{vbAbort, vbRetry, vbIgnore}));
    EXPECT_EQ(ButtonAnswers(vbRetryCancel), (QList<int>{vbRetry, vbCancel}));
    // The last two cases show that a default-button bit beyond the set's size falls back to the
    // first button, e.g. vbYesNo + vbDefaultButton3 gives vbYes.
    for (const DefaultCase& c : kDefaults)
        EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << "buttons " << c.buttons;
}

TEST_F(UiServiceTest, ScriptAnswersEveryKindOfBoxInOrder)
{
    Recorder recorder;
    // Seven answers for seven boxes: "7" is vbNo for the message box, "1" confirms the print
    // dialog and "2" cancels the modal dialog.
    auto service = recorder.make({"7", "typed text", "/data/job 1.qx", "/data/out.hex", "/data", "1", "2"},
                                 ScriptedUiService::WhenExhausted::Fail);
    ProbeDialog dialog;

    EXPECT_EQ(service->MsgBox("Save changes?", vbYesNo + vbQuestion, "Job"), vbNo);
    // Starts true so the test proves InputBox clears it when the script answers with text.
    bool cancelled = true;
    EXPECT_EQ(service->InputBox("Quantity:", "Job", "1", &cancelled), "typed text");
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(service->GetOpenFileName({"Open Job", "Job files (*.qx)", "/data", "", ""}), "/data/job 1.qx");
    EXPECT_EQ(service->GetSaveFileName({"Save Pattern", "", "", "out.hex", ""}), "/data/out.hex");
    EXPECT_EQ(service->BrowseForFolder("Log folder", "/tmp"), "/data");
    EXPECT_TRUE(service->ShowPrinter("Print Summary"));
    // The scripted "2" closes the dialog through its own reject(), as dialog.rejected confirms.
    EXPECT_EQ(service->ShowModal(&dialog), QDialog::Rejected);
    EXPECT_TRUE(dialog.rejected);

    EXPECT_EQ(service->Remaining(), 0);
    EXPECT_TRUE(recorder.failures.isEmpty()) << recorder.failures.join("; ").toStdString();
    ASSERT_EQ(service->Shown().size(), 7);
    // Fields are title, prompt, buttons value and answer; 36 is vbYesNo (4) plus vbQuestion (32).
    EXPECT_EQ(service->Shown().at(0), "Job\tSave changes?\t36\t7");
}

TEST_F(UiServiceTest, ScriptedPrintDialogSetsUpAPdfFileAPrinterOrNothing)
{
    Recorder recorder;
    // The two paths answer print dialogs with a PDF file; "Cancel", "2" and the empty string are
    // three ways to cancel, consumed by the loop below.
    auto service = recorder.make({"/data/summary.PDF", "/data/part.pdf", "Cancel", "2", ""},
                                 ScriptedUiService::WhenExhausted::Fail);
    // The targets come from the print support plug-in, as the station's do.
    const std::unique_ptr<PrintTarget> whole = CreatePrintTarget();
    ASSERT_TRUE(whole);
    // The second option field is false here (no selection), so the range stays AllPages; the path
    // keeps its upper-case ".PDF".
    ASSERT_TRUE(service->ShowPrinter(*whole, {"Print", false}));
    EXPECT_EQ(whole->PdfFile(), "/data/summary.PDF");
    EXPECT_EQ(whole->GetRange(), PrintTarget::Range::AllPages);

    // With text selected only the selection prints.
    const std::unique_ptr<PrintTarget> part = CreatePrintTarget();
    ASSERT_TRUE(service->ShowPrinter(*part, {"Print", true}));
    EXPECT_EQ(part->PdfFile(), "/data/part.pdf");
    EXPECT_EQ(part->GetRange(), PrintTarget::Range::Selection);

    // Each pass takes the next cancel answer in turn; none of them sets a PDF file on the target.
    for (int i = 0; i < 3; ++i) {
        const std::unique_ptr<PrintTarget> cancelled = CreatePrintTarget();
        EXPECT_FALSE(service->ShowPrinter(*cancelled, {"Print", true})) << i;
        EXPECT_TRUE(cancelled->PdfFile().isEmpty());
    }
    // Print dialogs log an empty prompt and "Print" in the buttons column; entry 2 is the first
    // cancel, answered "2".
    EXPECT_EQ(service->Shown().at(0), "Print\t\tPrint\t/data/summary.PDF");
    EXPECT_EQ(service->Shown().at(2), "Print\t\tPrint\t2");
    EXPECT_TRUE(recorder.failures.isEmpty()) << recorder.failures.join("; ").toStdString();
}

TEST(DefaultExtensionTest, ANameNotEndingInOneOfTheDialogsTypesGetsTheDefault)
{
    // Common-dialog filters are description|pattern pairs; the results feed the default-extension
    // cases as Qt filters.
    const QString jobs = QtFileFilter("QX Job File (*.qx)|*.qx|All Files (*.*)|*.*");
    const QString patterns = QtFileFilter("Data|*.hex;*.s19|All Files (*.*)|*.*");
    const struct
    {
        const char* typed;
        const char* extension;
        QString filter;
        const char* saved;
    } cases[] = {
        {"/data/job1", "qx", jobs, "/data/job1.qx"},
        {"/data/lot.7/job1", "qx", jobs, "/data/lot.7/job1.qx"}, // a dot in the folder is no extension
        {"/data/job1.qx", "qx", jobs, "/data/job1.qx"},
        {"/data/JOB1.QX", "qx", jobs, "/data/JOB1.QX"},
        // A dot inside the name is not one of the types: Load Job's "*.qx"
        // would hide the file.
        {"/data/line.B", "qx", jobs, "/data/line.B.qx"},
        {"/data/board_v1.2", "qx", jobs, "/data/board_v1.2.qx"},
        {"/data/job1.qx.bak", "qx", jobs, "/data/job1.qx.bak.qx"},
        {"/data/summary.log", "txt", QString(), "/data/summary.log.txt"},
        // Any of the filter's types stays, "*" names none.
        {"/data/out.s19", "hex", patterns, "/data/out.s19"},
        {"/data/out.srec", "hex", patterns, "/data/out.srec.hex"},
        {"/data/job1.", "qx", jobs, "/data/job1."}, // a final "." asks for no extension
        {"/data/job1", "", jobs, "/data/job1"},     // no type: as typed
        {"", "qx", jobs, ""},                       // cancelled stays cancelled
    };
    // Traced rules: a name whose suffix matches a filter type, compared without case, stays as
    // typed; any other suffix, such as ".B" or ".srec", gets the default appended; "*" from All
    // Files matches nothing.
    for (const auto& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.typed, c.extension, c.filter), c.saved) << c.typed;
}

// The save dialogs of both services give the name with the type's extension;
// the real dialog adds it before it asks whether to replace a file, so the
// question names the file that will be written.
TEST_F(UiServiceTest, SaveDialogsAddTheDefaultExtension)
{
    Recorder recorder;
    // Three answers for three save boxes: the first gets ".qx" with no filter at all, and the
    // third stays bare because no default extension is given.
    auto scripted = recorder.make({"/data/job1", "/data/line.B", "/data/job1"}, ScriptedUiService::WhenExhausted::Fail);
    EXPECT_EQ(scripted->GetSaveFileName({"Save Job As", "", "", "", "qx"}), "/data/job1.qx");
    EXPECT_EQ(scripted->GetSaveFileName({"Save Job As", "QX Job File (*.qx)", "", "", "qx"}), "/data/line.B.qx");
    EXPECT_EQ(scripted->GetSaveFileName({"Save Job As", "", "", "", ""}), "/data/job1");

    // Both target files already exist, so the real dialog must ask to replace whichever name it
    // settles on.
    const QString folder = tempPath("dialog");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteAll(folder + "/job1.qx", "earlier job");
    WriteAll(folder + "/line.B.qx", "earlier job");
    QtUiService qt;
    for (const QString typed : {"job1", "line.B"}) {
        SCOPED_TRACE(typed.toStdString());
        QStringList asked;
        // Runs inside the file dialog's loop; it expects the active modal widget to be a
        // QFileDialog with a line edit named "fileNameEdit", and stops this lambda at the first
        // missing piece.
        const auto typeName = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(typed);
            // The replace question: note it and answer Yes.
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    asked << box->text();
                    box->button(QMessageBox::Yes)->click();
                }
            });
            QTest::keyClick(name, Qt::Key_Return);
        };
        // Queued before the blocking call so it runs once the dialog is showing.
        QTimer::singleShot(0, typeName);
        EXPECT_EQ(qt.GetSaveFileName({"Save Job As", "QX Job File (*.qx)", folder, "", "qx"}),
                  folder + "/" + typed + ".qx");
        // One question proves the extension was added before the existence check: only
        // "<typed>.qx" exists in the folder, so the bare name would have raised no question.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(typed + ".qx")) << asked[0].toStdString();
    }
}

TEST(QtFileFilterTest, CommonDialogFiltersBecomeQtFilters)
{
    // "*.*" becomes Qt's "*", and a description that already names its pattern is kept as written.
    EXPECT_EQ(QtFileFilter("QX Job Summary File (*.txt)|*.txt|All Files (*.*)|*.*"),
              "QX Job Summary File (*.txt);;All Files (*)");
    // A description without patterns gets them appended in parentheses, with ";" turned into
    // spaces.
    EXPECT_EQ(QtFileFilter("Data|*.hex;*.s19"), "Data (*.hex *.s19)");
}

TEST_F(UiServiceTest, ExhaustedScriptTakesDefaultsInDefaultMode)
{
    Recorder recorder;
    // An empty script in DefaultAnswer mode gives every box its default and raises no failure.
    auto service = recorder.make({}, ScriptedUiService::WhenExhausted::DefaultAnswer);
    for (const DefaultCase& c : kDefaults)
        EXPECT_EQ(service->MsgBox("Continue?", c.buttons, "Box"), c.answer) << "buttons " << c.buttons;

    bool cancelled = true;
    // The input box default is OK on the proposed text, so cancelled is cleared.
    EXPECT_EQ(service->InputBox("Quantity:", "Job", "25", &cancelled), "25"); // OK on the proposed text
    EXPECT_FALSE(cancelled);
    // File, folder and print dialogs default to cancelled: an empty name or false, even when a
    // file name is proposed.
    EXPECT_EQ(service->GetOpenFileName({"Open Job", "", "/data", "a.qx", ""}), "");
    EXPECT_EQ(service->GetSaveFileName({"Save Job", "", "", "", ""}), "");
    EXPECT_EQ(service->BrowseForFolder("Log folder", "/tmp"), "");
    EXPECT_FALSE(service->ShowPrinter("Print"));
    ProbeDialog dialog;
    // The default for a modal dialog is a cancel through its own reject(), never accept().
    EXPECT_EQ(service->ShowModal(&dialog), QDialog::Rejected);
    EXPECT_TRUE(dialog.rejected);
    EXPECT_FALSE(dialog.accepted);
    EXPECT_TRUE(recorder.failures.isEmpty());
}

TEST_F(UiServiceTest, FailModeNamesTheUnansweredBoxAndStillAnswersItsDefault)
{
    Recorder recorder;
    auto service = recorder.make({}, ScriptedUiService::WhenExhausted::Fail);

    // vbCritical alone is the OK-only set, so the default is vbOK; the failure message names both
    // prompt and title.
    EXPECT_EQ(
        service->MsgBox("Only one instance of this application could be run at a time!", vbCritical, "Instance Error"),
        vbOK);
    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_TRUE(recorder.failures.at(0).contains("Only one instance of this application could be run at a time!"));
    EXPECT_TRUE(recorder.failures.at(0).contains("Instance Error"));

    EXPECT_EQ(service->MsgBox("Overwrite?", vbYesNo + vbDefaultButton2, "Save"), vbNo);
    EXPECT_EQ(service->InputBox("Serial number:", "Serialization", "0001"), "0001");
    EXPECT_EQ(service->GetOpenFileName({"Open Pattern", "", "", "", ""}), "");
    // One failure per unanswered box: index 1 is the Overwrite box, 2 the input box, 3 the open
    // dialog.
    ASSERT_EQ(recorder.failures.size(), 4);
    EXPECT_TRUE(recorder.failures.at(2).contains("Serial number:"));
    EXPECT_TRUE(recorder.failures.at(2).contains("Serialization"));
    EXPECT_TRUE(recorder.failures.at(3).contains("Open Pattern"));
}

TEST_F(UiServiceTest, AnswerThatIsNoButtonOfTheBoxIsReported)
{
    Recorder recorder;
    // "6" is vbYes, which vbOKOnly lacks, and the word "Yes" is not taken as a button id; each is
    // reported and the box's default is returned instead.
    auto service = recorder.make({"6", "Yes"}, ScriptedUiService::WhenExhausted::Fail);
    // A Yes meant for a question must not pass for the OK of a notice.
    EXPECT_EQ(service->MsgBox("Done.", vbOKOnly, "Info"), vbOK);
    EXPECT_EQ(service->MsgBox("Go on?", vbYesNo + vbDefaultButton2, "Question"), vbNo);
    ASSERT_EQ(recorder.failures.size(), 2);
    EXPECT_TRUE(recorder.failures.at(0).contains("Done."));
    EXPECT_TRUE(recorder.failures.at(1).contains("Go on?"));
}

TEST_F(UiServiceTest, ModalWindowsGoToHandlersBeforeTheScript)
{
    Recorder recorder;
    auto service = recorder.make({"1"}, ScriptedUiService::WhenExhausted::Fail);
    ProbeDialog first, second;
    first.setWindowTitle("Serialization");
    first.setObjectName("frmSerialize");
    QDialog* seen = nullptr;
    // The handler receives the dialog before the script is consulted; its return value becomes the
    // result and no script answer is consumed.
    service->OnModal([&seen](QDialog* d) {
        seen = d;
        return int(QDialog::Accepted);
    });

    EXPECT_EQ(service->ShowModal(&first), QDialog::Accepted);
    EXPECT_EQ(seen, &first);
    EXPECT_EQ(service->Remaining(), 1); // the handler, not the script, answered
    // The scripted "1" confirms through the window's own accept().
    EXPECT_EQ(service->ShowModal(&second), QDialog::Accepted);
    // The second dialog has no handler-specific treatment left, so the script's "1" is used and
    // routed through accept().
    EXPECT_TRUE(second.accepted);
    EXPECT_EQ(service->Remaining(), 0);
    EXPECT_TRUE(recorder.failures.isEmpty());
    // The handler's answer is logged too; a modal entry holds window title, object name, "Modal"
    // and the answer.
    EXPECT_EQ(service->Shown().at(0), "Serialization\tfrmSerialize\tModal\t1");
}

TEST_F(UiServiceTest, LogLinesKeepOneBoxPerLine)
{
    // CR, LF and tab are written as backslash escapes, so a multi-line prompt stays on one line of
    // the tab-separated log.
    EXPECT_EQ(
        ScriptedUiService::LogLine("Command Line Options", "Available:\r\n\r\n-SK <Job File Name>\r\n", "64", "1"),
        "Command Line Options\tAvailable:\\r\\n\\r\\n-SK <Job File Name>\\r\\n\t64\t1");
    EXPECT_EQ(ScriptedUiService::LogLine("T", "a\tb\nc", "InputBox", "x"), "T\ta\\tb\\nc\tInputBox\tx");

    const QString log = tempPath("ui.log");
    WriteAll(log, "earlier line\n");
    // "2" answers the vbOKCancel box with Cancel; "name" answers the input box.
    ScriptedUiService service({"2", "name"}, ScriptedUiService::WhenExhausted::DefaultAnswer);
    service.SetLogFile(log);
    service.MsgBox("Line one\r\nLine two", vbOKCancel + vbExclamation, "Warning");
    service.InputBox("Name:", "Ask", "");
    // The log file is appended to, so the earlier line stays; 49 is vbOKCancel (1) plus
    // vbExclamation (48).
    EXPECT_EQ(ReadAll(log),
              "earlier line\n"
              "Warning\tLine one\\r\\nLine two\t49\t2\n"
              "Ask\tName:\tInputBox\tname\n");
}

TEST_F(UiServiceTest, DefaultServiceFollowsTheEnvironment)
{
    // Puts the test's own service and environment back however the test ends.
    struct Restore
    {
        std::unique_ptr<UiService> saved;
        // A destructor runs even when an ASSERT ends the test early, so the environment and the
        // saved service are always restored.
        ~Restore()
        {
            qunsetenv("TARVO_UI_SCRIPT");
            qunsetenv("TARVO_UI_LOG");
            SetUi(std::move(saved));
        }
    } restore;

    const QString script = tempPath("script.txt");
    const QString log = tempPath("boxes.log");
    // CR LF line ends, an empty answer for the input box, then nothing left.
    WriteAll(script, "7\r\n\r\n");
    qputenv("TARVO_UI_SCRIPT", script.toUtf8());
    qputenv("TARVO_UI_LOG", log.toUtf8());
    // Clearing the service makes the next Ui() build one from the environment; the service
    // installed before comes back so it can be restored.
    restore.saved = SetUi(nullptr);
    EXPECT_EQ(restore.saved.get(), &ui());

    // TARVO_UI_SCRIPT is set, so the rebuilt service is the scripted one.
    EXPECT_NE(dynamic_cast<ScriptedUiService*>(&Ui()), nullptr);
    EXPECT_EQ(Ui().MsgBox("Save the job?", vbYesNo, "Job"), vbNo);
    EXPECT_EQ(Ui().InputBox("Name:", "Ask", "proposed"), "");
    // The script is used up, so the box takes its default: vbDefaultButton2 on OK/Cancel gives
    // vbCancel, logged as 257 (1 + 256).
    EXPECT_EQ(Ui().MsgBox("Insert next device", vbOKCancel + vbDefaultButton2, "Program"), vbCancel);
    EXPECT_EQ(Ui().InputBox("Name:", "Ask", "proposed"), "proposed");
    EXPECT_EQ(Ui().GetOpenFileName({"Open", "", "", "", ""}), "");
    EXPECT_EQ(ReadAll(log),
              "Job\tSave the job?\t4\t7\n"
              "Ask\tName:\tInputBox\t\n"
              "Program\tInsert next device\t257\t2\n"
              "Ask\tName:\tInputBox\tproposed\n"
              "Open\t\tOpen\t\n");

    // Without a script the station shows real dialogs.
    qunsetenv("TARVO_UI_SCRIPT");
    qunsetenv("TARVO_UI_LOG");
    // With no script variable, rebuilding yields the Qt service.
    SetUi(nullptr);
    EXPECT_NE(dynamic_cast<QtUiService*>(&Ui()), nullptr);
}

// A job that waits in a box is ended from outside (its client's Abort): the
// real box takes its cancel answer, whatever its default, and a dialog is
// cancelled.
TEST_F(UiServiceTest, CancellingOpenBoxesAnswersEachWithItsCancelButton)
{
    // The cancel answer is Cancel where the set has it, otherwise No, Abort or OK; default-button
    // bits do not change it.
    const struct
    {
        int buttons;
        int answer;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel, vbCancel}, // OK is the default: "Insert next device" must not go on
        {vbYesNoCancel + vbDefaultButton1, vbCancel},
        {vbYesNo, vbNo},
        {vbAbortRetryIgnore + vbDefaultButton2, vbAbort},
        {vbRetryCancel, vbCancel},
    };
    QtUiService service;
    const BoxSpan job;
    for (const auto& c : cases) {
        EXPECT_EQ(CancelAnswer(c.buttons), c.answer) << c.buttons;
        // Queued before the blocking MsgBox, so CancelOpenBoxes runs while the real box is open
        // and closes it with CancelAnswer's button.
        QTimer::singleShot(0, [&] { service.CancelOpenBoxes(job.Id()); });
        EXPECT_EQ(service.MsgBox("Waiting", c.buttons, "Job"), c.answer) << c.buttons;
    }
    ProbeDialog dialog;
    // The same cancel closes a modal dialog through its own reject(), giving Rejected.
    QTimer::singleShot(0, [&] { service.CancelOpenBoxes(job.Id()); });
    EXPECT_EQ(service.ShowModal(&dialog), int(QDialog::Rejected));
    EXPECT_TRUE(dialog.rejected);
}
