// The serialization dialog through its controls: what it reads back from the
// engine, the checks in order, and the 14 arguments the engine receives.

#include "ReportFixture.h"
#include "../companions/CompanionFixture.h"

#include "mainwindow/BlackBoxLog.h"
#include "platform/AutomationError.h"
#include "records/SerializationFrm.h"
#include "settings/cRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Gives the dialog its host: the engine passed in, plus quantity and launch-directory answers read
// from public fields that each test sets directly. Every status line the dialog writes is kept, in
// order, so a test can compare them.
class TestHost : public SerializationFrm::Host
{
public:
    // Only a reference to the engine is kept, so the engine must outlive this host.
    explicit TestHost(QXPgmrControl& engine)
        : m_engine(engine)
    {
    }
    QXPgmrControl& Engine() override { return m_engine; }
    QString QuantityText() override { return quantity; }
    QString WorkingDirectoryAtLaunch() override { return workingDirectory; }
    void AddStatusTextLine(const QString& text) override { statusLines << text; }

    // Stays "1" unless a case sets it; the first test sets "5" for its concurrent case.
    QString quantity = "1";
    QString workingDirectory;
    QStringList statusLines;

private:
    QXPgmrControl& m_engine;
};

// Registers engine handlers for the calls the dialog makes, seeds the engine fields it reads, and
// builds the dialog last, after the host, every handler and every field are in place.
class SerializationDialogTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        // Must run first: engineAccessor() and the engine member both come from the base fixture's
        // setup.
        ReportFixture::SetUp();
        host = std::make_unique<TestHost>(engineAccessor());
        // A real temporary folder, so that tests can create a program file such as mkserial inside
        // it.
        host->workingDirectory = tempPath("launch");
        QDir().mkpath(host->workingDirectory);
        SerializationFrm::SetHost(host.get());
        // True only for a non-empty run of hex digits: "12AB" passes, while "zz" and "" fail.
        engine->On(QXPgmrId::IsValidHexText, [](InvokeKind, QVariantList& args) {
            return VbBool(QRegularExpression("^[0-9A-Fa-f]+$").match(args[0].toString()).hasMatch());
        });
        // "4096" passes and "12AB" fails, which drives the "not a Valid Decimal value" case and
        // the radix test.
        engine->On(QXPgmrId::IsValidDecimalText, [](InvokeKind, QVariantList& args) {
            return VbBool(QRegularExpression("^[0-9]+$").match(args[0].toString()).hasMatch());
        });
        // Records all arguments of one call as a single '|'-joined string, so a case compares the
        // 14 arguments in one comparison. The call returns runResult as a 16-bit value.
        engine->On(QXPgmrId::RunSerialization, [this](InvokeKind, QVariantList& args) {
            QStringList shown;
            for (const QVariant& arg : args)
                shown << arg.toString();
            received << shown.join('|');
            return QVariant(qint16(runResult));
        });
        // Returns the first space-separated word of its argument; "mkserial -lot 7" gives
        // "mkserial".
        engine->On(QXPgmrId::SerializationValueAt314,
                   [](InvokeKind, QVariantList& args) { return QVariant(args[0].toString().section(' ', 0, 0)); });
        // Goes into the same list as run calls, so the None layout's OK2 can be checked against
        // received.
        engine->On(QXPgmrId::DisableSerialization, [this](InvokeKind, QVariantList&) {
            received << "DisableSerialization";
            return QVariant();
        });
        // These seeds reappear in the expected strings: 4096 as the fourth argument (or "1000"
        // once hex is chosen), and "100" and "199" as the 11th and 12th arguments.
        engine->Set(QXPgmrId::SerializationField238, 2);
        engine->Set(QXPgmrId::SerializationField237, qint32(4096));
        engine->Set(QXPgmrId::SerializationField234, "100");
        engine->Set(QXPgmrId::SerializationField235, "199");
        dialog = std::make_unique<SerializationFrm>();
    }
    // The dialog is destroyed while the host is still set. The host pointer is then cleared before
    // the fixture's host object is destroyed along with the fixture.
    void TearDown() override
    {
        dialog.reset();
        SerializationFrm::SetHost(nullptr);
        ReportFixture::TearDown();
    }

    // Dereferences the base fixture's engine, so it is valid only after ReportFixture::SetUp.
    QXPgmrControl& engineAccessor() { return *in.engine; }

    std::unique_ptr<TestHost> host;
    std::unique_ptr<SerializationFrm> dialog;
    QStringList received;
    // Zero unless a test changes it; the failure test sets 3.
    int runResult = 0;
};

TEST_F(SerializationDialogTest, OkHandsEveryLayoutsSettingsToTheEngine)
{
    // An empty file in the launch directory, so the relative program "mkserial -lot 7" in the
    // complex case names an existing file.
    const QString program = host->workingDirectory + "/mkserial";
    QFile(program).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* name;
        bool concurrent;
        QString quantity;
        bool stapl;
        // The STAPL case uses -1, so no option is selected before the dialog is shown.
        int option; // 0 none, 1 simple, 2 complex
        std::function<void(SerializationFrm&)> enter;
        QString arguments;  // the 14 arguments, "|" between them
        bool verifyAfter;   // SerialVerifyEnabled afterwards
        QStringList status; // status lines written
    };
    const QList<Case> cases = {
        {"simple, size 3, hexadecimal, typed data file without extension",
         false,
         "1",
         false,
         1,
         [](SerializationFrm& d) {
             // Index 2 of the size combo yields 3 as the second argument. The seeded 4096 shows as
             // "1000" in hex, and ".dat" is appended to the typed name with one status line
             // recording it.
             d.optHex->click();
             d.SerialNumSizeCombo->setCurrentIndex(2);
             d.Serial_DataFile->setText("/jobs/serial");
         },
         "0|3|/jobs/serial.dat|1000|0|0|0||0|1|100|199||0",
         false,
         {"dat extension added to /jobs/serial"}},
        {"simple on a concurrent programmer, quantity 5: verify forced on",
         true,
         "5",
         false,
         1,
         [](SerializationFrm& d) {
             // A dot in a directory name does not count as an extension: "/jobs.old/serial" still
             // gets ".dat". The trailing dot of "/jobs/serial." yields "/jobs/serial.log", and
             // each status line quotes the text as typed.
             d.Serial_DataFile->setText("/jobs.old/serial");
             d.SerialLogFile->setText("/jobs/serial.");
             d.VerifySerNum->click();
         },
         "1|2|/jobs.old/serial.dat|4096|0|0|2|/jobs/serial.log|0|0|100|199||0",
         true,
         {"dat extension added to /jobs.old/serial", "log extension added to /jobs/serial."}},
        {"complex with a relative program and a hidden bad address",
         false,
         "1",
         false,
         2,
         [](SerializationFrm& d) {
             // "zz" would fail the hex check, but it reaches the fourth argument unchanged in this
             // layout. With resume ticked, the cleared first number passes as an empty 11th
             // argument instead of raising the error seen in the next test.
             d.Buffer_Address->setText("zz");
             d.Serial_DataFile->setText("/jobs/serial.dat");
             d.SerializeProgram->setText("mkserial -lot 7");
             d.chkResumeSn->click();
             d.First_Ser_Num->setText("");
         },
         "2|2|/jobs/serial.dat|zz|0|0|0||0|0||199|mkserial -lot 7|1",
         false,
         {}},
        {"STAPL: size 1 and verify 0 whatever the hidden box says",
         true,
         "1",
         true,
         -1,
         [](SerializationFrm& d) {
             // The index range travels as the 11th argument, and the second argument is 1 whatever
             // the size combo holds.
             d.Serial_DataFile->setText("/jobs/stapl.dat");
             d.SerialLogFile->setText("/jobs/stapl.log");
             d.oIndexRange->setText("1,3,5-12");
         },
         "4|1|/jobs/stapl.dat|4096|0|0|0|/jobs/stapl.log|0|0|1,3,5-12|199||0",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        host->statusLines.clear();
        host->quantity = c.quantity;
        // Each case resets the engine's concurrency, STAPL and verify flags and both stored paths,
        // so nothing carries over from the previous case.
        engine->Set(QXPgmrId::IsConcurrentProgrammer, VbBool(c.concurrent));
        engine->Set(QXPgmrId::DeviceSupportsStaplSerialization, VbBool(c.stapl));
        engine->Set(QXPgmrId::SerialVerifyEnabled, VbBool(c.stapl)); // the hidden box ticked for STAPL
        engine->Set(QXPgmrId::SerialDataFilePath, QString());
        engine->Set(QXPgmrId::SerialLogFilePath, QString());
        // As the menu opens it: an option chosen (none for STAPL), then shown;
        // the operator fills the dialog and presses OK.
        ui().OnModal([&](QDialog*) {
            c.enter(*dialog);
            dialog->OK->click();
            return int(QDialog::Accepted);
        });
        if (c.option == 1)
            dialog->SelectOption(dialog->SimpleRadio);
        else if (c.option == 2)
            dialog->SelectOption(dialog->ComplexRadio);
        dialog->ShowDialog();
        // Exactly one run call per case: a failed check would give zero, and a repeated OK would
        // give two.
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received[0], c.arguments);
        EXPECT_EQ(IsVbTrue(engine->Stored(QXPgmrId::SerialVerifyEnabled)), c.verifyAfter);
        EXPECT_EQ(host->statusLines, c.status);
        // OK with every check passing unloads the dialog.
        EXPECT_FALSE(dialog->IsLoaded());
    }
}

// Each case breaks exactly one check, or two in the first case. The test expects the messages in
// order, the named box holding the focus, the dialog still loaded, and no run call.
TEST_F(SerializationDialogTest, ChecksStopOkInOrderWithTheDialogOpen)
{
    struct Case
    {
        const char* name;
        bool concurrent;
        int option; // 1 simple, 2 complex, -1 STAPL
        std::function<void(SerializationFrm&)> enter;
        QStringList messages; // in turn, each titled "Error"
        const char* focus;    // the box that has the focus afterwards
    };
    const QList<Case> cases = {
        {"both files empty: two messages, data file first",
         true,
         1,
         [](SerializationFrm&) {},
         {"Error, You must enter a Serialization Data File.", "Error, You must enter a Serialization Log File."},
         "SerialLogFile"},
        {"empty address",
         false,
         1,
         [](SerializationFrm& d) {
             d.Buffer_Address->clear();
             d.Serial_DataFile->setText("/jobs/a.dat");
         },
         {"Buffer address for Serial Number not specified. Please enter a value."},
         "Buffer_Address"},
        {"decimal address the engine refuses",
         false,
         1,
         [](SerializationFrm& d) {
             d.Buffer_Address->setText("12AB");
             d.Serial_DataFile->setText("/jobs/a.dat");
         },
         {"The Value Entered is not a Valid Decimal value, Please enter a new value."},
         "Buffer_Address"},
        {"no program",
         false,
         2,
         [](SerializationFrm& d) { d.Serial_DataFile->setText("/jobs/a.dat"); },
         {"Error, You must enter a Serialization Program File."},
         "SerializeProgram"},
        {"a program that does not exist",
         false,
         2,
         [](SerializationFrm& d) {
             d.Serial_DataFile->setText("/jobs/a.dat");
             d.SerializeProgram->setText("absent -x");
         },
         {"Error, You must enter an existing Serialization Program File."},
         "SerializeProgram"},
        {"no first serial number",
         false,
         2,
         [](SerializationFrm& d) {
             d.Serial_DataFile->setText("/jobs/a.dat");
             d.SerializeProgram->setText("mkserial");
             d.First_Ser_Num->clear();
         },
         {"Error, You must enter a starting serial number."},
         "First_Ser_Num"},
        {"no last serial number",
         false,
         2,
         [](SerializationFrm& d) {
             d.Serial_DataFile->setText("/jobs/a.dat");
             d.SerializeProgram->setText("mkserial");
             d.Last_Ser_Num->clear();
         },
         {"Error, You must enter a last serial number."},
         "Last_Ser_Num"},
        {"no index range",
         true,
         -1,
         [](SerializationFrm& d) {
             d.Serial_DataFile->setText("/jobs/a.dat");
             d.SerialLogFile->setText("/jobs/a.log");
             d.oIndexRange->clear();
         },
         {"Error, You must enter valid index numbers and/or ranges."},
         "oIndexRange"},
    };
    // Only "mkserial" exists, so "absent -x" fails the existence check while "mkserial" passes it.
    QFile(host->workingDirectory + "/mkserial").open(QIODevice::WriteOnly);
    const QString cwd = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        engine->Set(QXPgmrId::IsConcurrentProgrammer, VbBool(c.concurrent));
        engine->Set(QXPgmrId::DeviceSupportsStaplSerialization, VbBool(c.option < 0));
        const qsizetype before = ui().Shown().size();
        // One queued OK answer per expected message box, so each box is dismissed in turn.
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            ui().Answer(vb::vbOK);
        QString focus;
        ui().OnModal([&](QDialog*) {
            dialog->show();
            c.enter(*dialog);
            dialog->OK->click();
            EXPECT_TRUE(dialog->IsLoaded());
            // Read before Cancel, while the dialog still holds the focus it was left with after
            // the failed check.
            focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            dialog->Cancel->click();
            return int(QDialog::Rejected);
        });
        if (c.option > 0)
            dialog->SelectOption(c.option == 1 ? dialog->SimpleRadio : dialog->ComplexRadio);
        dialog->ShowDialog();
        EXPECT_TRUE(received.isEmpty());
        QStringList messages;
        // Each shown entry is tab-separated as title, text, then a third field. Only entries whose
        // third field is "0" count as messages, so "Error\tError, You must enter a last serial
        // number.\t0" becomes "Error: Error, You must enter a last serial number.".
        for (const QString& line : ui().Shown().mid(before)) {
            if (line.section('\t', 2, 2) == "0")
                messages << line.section('\t', 0, 0) + ": " + line.section('\t', 1, 1);
        }
        QStringList expected;
        for (const QString& m : c.messages)
            expected << "Error: " + m;
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(focus, c.focus);
    }
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(SerializationDialogTest, RadixSwitchConvertsTheAddressOrKeepsBoth)
{
    dialog->SelectOption(dialog->SimpleRadio);
    EXPECT_TRUE(dialog->optDec->isChecked());
    // The seeded 4096 appears in decimal first; switching to hex gives "1000".
    EXPECT_EQ(dialog->Buffer_Address->text(), "4096");
    dialog->optHex->click();
    EXPECT_EQ(dialog->Buffer_Address->text(), "1000");
    EXPECT_EQ(dialog->HexDisplay(), 1);
    dialog->Buffer_Address->setText("FFFFFFFF");
    dialog->optDec->click();
    // "FFFFFFFF" comes back as "-1" rather than 4294967295.
    EXPECT_EQ(dialog->Buffer_Address->text(), "-1");

    // Text that is not decimal: the message, and the address keeps its radix.
    dialog->Buffer_Address->setText("12AB");
    dialog->Buffer_Address->setCursorPosition(4);
    // Answers the "Radix" box that the failed conversion raises; its third field is 16, unlike the
    // "0" of the checks test.
    ui().Answer(vb::vbOK);
    dialog->optHex->click();
    EXPECT_TRUE(ui().Shown().last().startsWith("Radix\tIllegal character! Please check the settings.\t16"));
    EXPECT_TRUE(dialog->optDec->isChecked());
    EXPECT_EQ(dialog->HexDisplay(), 0);
    EXPECT_EQ(dialog->Buffer_Address->text(), "12AB");
    EXPECT_EQ(dialog->Buffer_Address->selectedText(), "12AB");
}

TEST_F(SerializationDialogTest, LoadShowsTheEngineSettingsWithinWhatTheControlsCanShow)
{
    // New values distinct from the fixture's seeds; the expectations below give the combo index,
    // check states, radix and address that the dialog shows for them.
    engine->Set(QXPgmrId::SerializationField238, 9);
    engine->Set(QXPgmrId::SerializationField241, 5);
    engine->Set(QXPgmrId::SerializationField243, -1);
    engine->Set(QXPgmrId::SerializationField240, 1);
    engine->Set(QXPgmrId::SerializationField242, 3);
    engine->Set(QXPgmrId::SerialLogFilePath, "/engine/serial.log");
    dialog->SelectOption(dialog->ComplexRadio);
    EXPECT_EQ(dialog->SerialNumSizeCombo->currentIndex(), 5);
    EXPECT_EQ(dialog->Attempt_Retry->checkState(), Qt::Checked);
    EXPECT_EQ(dialog->chkResumeSn->checkState(), Qt::Checked);
    EXPECT_FALSE(dialog->First_Ser_Num->isEnabled());
    EXPECT_EQ(dialog->ByteOrderCombo->currentText(), "Forward");
    EXPECT_TRUE(dialog->optHex->isChecked());
    EXPECT_EQ(dialog->Buffer_Address->text(), "1000");
    // Not concurrent: the log path is not read, and its box is disabled.
    EXPECT_EQ(dialog->SerialLogFile->text(), "");
    EXPECT_FALSE(dialog->SerialLogFile->isEnabled());
    // 7000 twips in whole pixels, and more where the frames' rows moved
    // below their titles.
    EXPECT_GE(dialog->HeightTwips(), 6990);
    dialog->Cancel->click();
    EXPECT_FALSE(dialog->IsLoaded());

    // The None layout turns serialization off only through its own OK.
    dialog->SelectOption(dialog->None);
    EXPECT_TRUE(dialog->OK2->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->OK->isVisibleTo(dialog.get()));
    // The None layout has a fixed height of 1890 twips, against at least 6990 for Complex.
    EXPECT_EQ(dialog->HeightTwips(), 1890);
    dialog->OK2->click();
    EXPECT_EQ(received, QStringList{"DisableSerialization"});
}

// Each layout fits a 1024 x 768 screen with room for a title bar and a
// panel, and every label of a frame stands inside the frame, below its
// title and clear of its border.
TEST_F(SerializationDialogTest, EachLayoutFitsASmallScreenWithItsLabelsInsideTheirFrames)
{
    for (QRadioButton* option : {dialog->SimpleRadio, dialog->ComplexRadio}) {
        SCOPED_TRACE(option->objectName().toStdString());
        dialog->SelectOption(option);
        dialog->show();
        // 96 pixels of the 768-pixel screen height are left for a title bar and a panel.
        EXPECT_LE(dialog->height(), 768 - 96);
        for (const QGroupBox* frame : dialog->findChildren<QGroupBox*>()) {
            if (!frame->isVisibleTo(dialog.get()))
                continue;
            // Asks the frame's own style where its contents begin below the title. A direct-child
            // label's geometry is in the frame's coordinates, the same ones this rectangle uses.
            QStyleOptionGroupBox o;
            o.initFrom(frame);
            o.text = frame->title();
            o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect inside =
                frame->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxContents, frame);
            for (const QLabel* label : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                if (label->isVisibleTo(dialog.get()) && !label->text().isEmpty()) {
                    EXPECT_TRUE(inside.contains(label->geometry()))
                        << frame->title().toStdString() << ": " << label->text().toStdString();
                }
            }
        }
        // A picture is saved only when the variable is set, named by its prefix plus the option's
        // object name.
        const QString picture = qEnvironmentVariable("TARVO_SCREENSHOT");
        if (!picture.isEmpty())
            dialog->grab().save(picture + option->objectName() + ".png");
        dialog->Cancel->click();
    }
}

// Opened from a main window low on the screen, the dialog shows the None
// layout near the screen's bottom; choosing Simple or Complex makes it grow
// downward, and it moves up so that all of it, OK and Cancel included,
// stays on the screen (under Xvfb at 1024x768 as on an operator's small
// screen). With TARVO_SCREENSHOT naming a file prefix, the screen is saved.
TEST_F(SerializationDialogTest, GrowingFromNoneStaysOnTheScreen)
{
    QWidget main;
    main.setWindowTitle("Tarvo");
    const QRect room = main.screen()->availableGeometry();
    main.resize(626, 452);
    // QRect::bottom() is top + height - 1, so the + 1 puts the window's last row on the screen's
    // last row; for a room spanning rows 0 to 767 the top is 768 - 452 = 316.
    main.move(room.left() + 20, room.bottom() + 1 - 452);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const auto onScreen = [&](const QWidget* w) {
        return room.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    };
    for (QRadioButton* option : {dialog->SimpleRadio, dialog->ComplexRadio}) {
        SCOPED_TRACE(option->objectName().toStdString());
        dialog->SelectOption(dialog->None);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Where a dialog centred on the low main window stands: its bottom
        // on the screen's.
        dialog->move(dialog->x(), room.bottom() + 1 - dialog->frameGeometry().height());
        QTest::qWait(50);
        const QRect small = dialog->frameGeometry();
        ASSERT_TRUE(room.contains(small));
        // A real mouse click near the left edge, vertically centred on the radio button, so the
        // option changes as an operator would change it, not through SelectOption.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, option->height() / 2));
        // Gives the resize and any move time to take effect before the geometry is read.
        QTest::qWait(100);
        ASSERT_TRUE(option->isChecked());
        EXPECT_GT(dialog->height(), small.height());
        EXPECT_TRUE(room.contains(dialog->frameGeometry()))
            << dialog->frameGeometry().y() << "+" << dialog->frameGeometry().height() << " in " << room.y() << "+"
            << room.height();
        EXPECT_TRUE(onScreen(dialog->OK) && dialog->OK->isVisible());
        EXPECT_TRUE(onScreen(dialog->Cancel) && dialog->Cancel->isVisible());
        const QString picture = qEnvironmentVariable("TARVO_SCREENSHOT");
        if (!picture.isEmpty())
            dialog->screen()->grabWindow(0).save(picture + "grown-" + option->objectName() + ".png");
        QTest::mouseClick(dialog->Cancel, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(SerializationDialogTest, AnEngineFailureIsReportedAndLeavesVerifyAlone)
{
    // Any nonzero result counts as failure here; 3 is returned by the run handler.
    runResult = 3;
    engine->Set(QXPgmrId::SerialVerifyEnabled, VbBool(true));
    dialog->SelectOption(dialog->SimpleRadio);
    dialog->Serial_DataFile->setText("/jobs/a.dat");
    dialog->VerifySerNum->click(); // off
    ui().Answer(vb::vbOK);
    dialog->OK->click();
    EXPECT_EQ(received.size(), 1);
    // The box is titled SEVERE with 0 as its third field, and the dialog still unloads afterwards.
    EXPECT_EQ(ui().Shown().last(), "SEVERE\tError in Serialization Process. Please Contact Customer Support\t0\t1");
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_TRUE(IsVbTrue(engine->Stored(QXPgmrId::SerialVerifyEnabled)));
}

TEST_F(SerializationDialogTest, FieldTipsFollowTheMouse)
{
    engine->Set(QXPgmrId::IsConcurrentProgrammer, VbBool(true));
    dialog->SelectOption(dialog->ComplexRadio);
    // The order matters: the verify tip stays visible over the data field and is hidden only over
    // Attempt_Retry, while the data tip is hidden over the browse button.
    dialog->MouseOver(dialog->VerifySerNum);
    EXPECT_TRUE(dialog->txtVerifySerialNumberTip->isVisibleTo(dialog.get()));
    // Five lines of tip text.
    EXPECT_EQ(dialog->txtVerifySerialNumberTip->toPlainText().split('\n').size(), 5);
    dialog->MouseOver(dialog->Serial_DataFile);
    EXPECT_TRUE(dialog->txtSerialDataFileTip->toPlainText().contains("IMPORTANT"));
    EXPECT_TRUE(dialog->txtVerifySerialNumberTip->isVisibleTo(dialog.get()));
    dialog->MouseOver(dialog->BrowseDataFile);
    EXPECT_FALSE(dialog->txtSerialDataFileTip->isVisibleTo(dialog.get()));
    dialog->MouseOver(dialog->Attempt_Retry);
    EXPECT_FALSE(dialog->txtVerifySerialNumberTip->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->txtAttemptRetryTip->toPlainText().endsWith("those serial numbers."));
    dialog->MouseOver(dialog.get());
    EXPECT_FALSE(dialog->txtAttemptRetryTip->isVisibleTo(dialog.get()));
}

TEST_F(SerializationDialogTest, TheMouseOnTheWindowsBackgroundPutsEveryTipAway)
{
    engine->Set(QXPgmrId::IsConcurrentProgrammer, VbBool(true));
    dialog->SelectOption(dialog->SimpleRadio);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // A point of the window where no control or frame lies.
    QPoint background(-1, -1);
    // Scans a grid with a 3-pixel step from (2,2). The break leaves only the inner loop; the outer
    // condition then ends the scan at the first row that has an empty point.
    for (int y = 2; y < dialog->height() && background.x() < 0; y += 3)
        for (int x = 2; x < dialog->width(); x += 3)
            if (!dialog->childAt(QPoint(x, y))) {
                background = QPoint(x, y);
                break;
            }
    ASSERT_GE(background.x(), 0);
    struct Case
    {
        QWidget* control;
        QPlainTextEdit* tip;
    };
    for (const Case& c : {Case{dialog->VerifySerNum, dialog->txtVerifySerialNumberTip},
                          Case{dialog->Attempt_Retry, dialog->txtAttemptRetryTip},
                          Case{dialog->Serial_DataFile, dialog->txtSerialDataFileTip}}) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // Real mouse moves, so the tips follow actual cursor events rather than MouseOver calls.
        QTest::mouseMove(c.control, c.control->rect().center());
        EXPECT_TRUE(c.tip->isVisible());
        QTest::mouseMove(dialog.get(), background);
        EXPECT_FALSE(c.tip->isVisible());
    }
}

TEST_F(SerializationDialogTest, AnEngineErrorIsShownInItsOwnWordsAndLogged)
{
    const QString logFolder = tempPath("logs");
    QDir().mkpath(logFolder);
    cRegistry().ValueEx(cRegistry::HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tarvo\\Directory Paths", "Log",
                        cRegistry::REG_SZ, QString(), logFolder);
    engine->On(QXPgmrId::RunSerialization, [](InvokeKind, QVariantList&) -> QVariant {
        // The handler throws, so the dialog sees an automation error carrying a description
        // instead of a result code.
        throw AutomationError(qint32(0x80004005u), "QXPGMRLib.QXPgmr", "The serial data file is locked.");
    });
    engine->Set(QXPgmrId::SerialVerifyEnabled, VbBool(true));
    dialog->SelectOption(dialog->SimpleRadio);
    dialog->Serial_DataFile->setText("/jobs/a.dat");
    dialog->VerifySerNum->click(); // off
    ui().Answer(vb::vbOK);
    dialog->OK->click();
    // The box shows the error's own description, titled "Error", with 16 as its third field.
    EXPECT_EQ(ui().Shown().last(), "Error\tThe serial data file is locked.\t16\t1");
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_TRUE(IsVbTrue(engine->Stored(QXPgmrId::SerialVerifyEnabled)));
    QFile log(logFolder + "/BlackBox.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("The serial data file is locked."));
}

TEST_F(SerializationDialogTest, BrowsingReplacesTheFileOnlyWhenOneIsChosen)
{
    dialog->SelectOption(dialog->ComplexRadio);
    dialog->Serial_DataFile->setText("/jobs/old.dat");
    // An empty answer stands for a cancelled choice, which leaves both the box and sSerialDataFile
    // unchanged.
    ui().Answer("");
    dialog->BrowseDataFile->click();
    EXPECT_EQ(dialog->Serial_DataFile->text(), "/jobs/old.dat");
    ui().Answer("/jobs/new.dat");
    dialog->BrowseDataFile->click();
    EXPECT_EQ(dialog->Serial_DataFile->text(), "/jobs/new.dat");
    EXPECT_EQ(dialog->sSerialDataFile, "/jobs/new.dat");
    ui().Answer("/opt/mk");
    dialog->BrowseSerialProgram->click();
    EXPECT_EQ(dialog->SerializeProgram->text(), "/opt/mk");
    // The program browser starts in the launch directory held by the host.
    EXPECT_TRUE(ui().Shown().last().contains(host->workingDirectory));
}

// The simple layout on the simulated engine: OK takes the settings (the
// layout has no serial numbers of its own), no "SEVERE" box.
class SerializationOnTheEngineTest : public CompanionFixture
{};

TEST_F(SerializationOnTheEngineTest, SimpleLayoutOkIsTakenByTheEngine)
{
    // Uses the real control and device database, so the final checks read the engine's own stored
    // state rather than handlers.
    ASSERT_EQ(Register(QStringLiteral("QXPgmr.ocx")), companion::S_OK);
    QXPgmrControl engine;
    engine.Attach(companion::CreateControl(QString::fromLatin1(QXPgmrControl::ClassName)));
    engine.StartupValue108(BinDir());
    ASSERT_EQ(engine.LoadAlgorithmDatabase(QStringLiteral("qxalg.db")), 0);
    QString device = QStringLiteral("AM27C512");
    ASSERT_EQ(engine.SelectDeviceByName(device, false), 0);
    TestHost host(engine);
    SerializationFrm::SetHost(&host);
    {
        SerializationFrm dialog;
        const QString dataFile = tempPath("serial/numbers.dat");
        ui().OnModal([&](QDialog*) {
            dialog.Buffer_Address->setText(QStringLiteral("100"));
            // The name already ends in ".dat", so no extension is added, no status line is
            // written, and the path is stored unchanged.
            dialog.Serial_DataFile->setText(dataFile);
            dialog.OK->click();
            return int(QDialog::Accepted);
        });
        dialog.SelectOption(dialog.SimpleRadio);
        dialog.ShowDialog();
        EXPECT_FALSE(dialog.IsLoaded());
    }
    SerializationFrm::SetHost(nullptr);
    // The dialog itself, and no box.
    EXPECT_EQ(ui().Shown().size(), 1) << ui().Shown().join('\n').toStdString();
    EXPECT_EQ(engine.SerializationValueAt245(qint32(0)), 1); // serialization is on
    EXPECT_EQ(engine.SerialDataFilePath(), tempPath("serial/numbers.dat"));
}

} // namespace
