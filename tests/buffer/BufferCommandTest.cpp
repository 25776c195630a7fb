// The data pattern commands of the operation window, through its File button
// and ExecuteBufferCommand, with the data pattern window and its load and
// save dialogs driven through their controls.

#include "BufferFixture.h"
#include "FullDisk.h"
#include "ScopedEnv.h"

#include "buffer/DefaultBufferValue.h"
#include "buffer/frmBufferLoad.h"
#include "buffer/frmBufferSave.h"
#include "engine/DataPaneControl.h"
#include "platform/DispatchObject.h"
#include "shell/CommandLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Tests the operation window's data pattern commands, reached either through its File button,
// which opens the data pattern window and from it the load or save dialog, or through
// ExecuteBufferCommand with a command code, a path and a type code. Before each call a test queues
// the handlers that work each dialog as it opens, and the answers that the file browser and the
// message boxes will take. Results are read from the engine's record of loads ("name|type"), its
// buffer, the window's data record and dirty flag, the boxes shown ("title|text") and the status
// lines. kIntel is the well-formed Intel HEX text that most written files hold.
const QByteArray kIntel = ":0400000001020304F2\n:00000001FF\n";
} // namespace

// The load dialog as the operator meets it, by keys alone: the focus starts
// on Browse... (the file name is shown, not typed), Enter browses, and once
// a file is chosen Enter confirms it.
TEST_F(BufferWindowTest, TheLoadDialogIsWorkedByEnterFromBrowseToOk)
{
    // WriteFile puts the file in the test's folder and returns its full path, which is then used
    // both as the browser's answer and in the expected selection.
    const QString path = WriteFile(QStringLiteral("pattern.hex"), kIntel);
    // Open on the data pattern window leads to the load dialog, whose handler is the next one
    // queued.
    OnDialog<frmBufferCmd>([&](frmBufferCmd& w) { w.Open->click(); });
    OnDialog<frmBufferLoad>([&](frmBufferLoad& load) {
        load.show();
        // The focus checks need a truly active window, so the dialog is shown and waited for
        // before any key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&load));
        ASSERT_EQ(QApplication::focusWidget(), load.Browse);
        // The typed letters land on Browse, which takes no text; the file name can only come from
        // the browser's answer queued next.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pattern"));
        ui().Answer(path); // the browser
        // Enter on Browse opens the browser, which takes the queued path; focus then moves on to
        // OK, so a second Enter accepts the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(load.SelectedFile(), path);
        ASSERT_EQ(QApplication::focusWidget(), load.OKButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(load.result(), int(QDialog::Accepted));
    });
    // The data pattern window comes back after the load and is closed with OK; the File button's
    // click returns only once this handler has run.
    OnDialog<frmBufferCmd>([](frmBufferCmd& w) { w.OKButton->click(); });
    window->FileButton->click();

    // Exactly one load, of the file's name with type 1, the type detected for Intel HEX.
    EXPECT_EQ(engine->loads, QStringList{QStringLiteral("pattern.hex|1")});
    // No File Name Error box, so the chosen name survived the key presses.
    EXPECT_TRUE(ui().Shown().filter(QStringLiteral("File Name Error")).isEmpty())
        << ui().Shown().join('\n').toStdString();
}

TEST_F(BufferWindowTest, FileButtonOpenBrowseOkLoadsAndShowsTheFile)
{
    const QString path = WriteFile(QStringLiteral("pattern.hex"), kIntel);
    QStringList recent;
    // The recent-files menu is replaced by hooks, one of which records the list it is handed; the
    // hooks are reset to empty at the end.
    SetRecentFilesMenu({[] { return 5; }, [&](const QStringList& files) { recent = files; }});

    // The window, then its load dialog (Browse, OK), then the window again.
    OnDialog<frmBufferCmd>([&](frmBufferCmd& w) { w.Open->click(); });
    OnDialog<frmBufferLoad>([&](frmBufferLoad& load) {
        ui().Answer(path); // the browser
        load.Browse->click();
        EXPECT_EQ(load.SelectedFile(), path);
        // Detection picks type 1 for this file, and with it the byte address size control is
        // enabled.
        EXPECT_EQ(load.LoadFileAs->currentData().toInt(), 1); // detected Intel
        EXPECT_TRUE(load.ByteAddrSize->isEnabled());
        load.OKButton->click();
    });
    OnDialog<frmBufferCmd>([&](frmBufferCmd& w) {
        w.show(); // shown again, it shows what the load made of the buffer
        EXPECT_EQ(w.TypeText->text(), QStringLiteral("Intel Hex"));
        EXPECT_FALSE(w.CheckSumText->text().isEmpty());
        // The checksum shown must be the engine's own checksum text, and the label must be
        // visible, not just filled.
        EXPECT_EQ(w.CheckSumText->text(), main->QXProgrammer.ChecksumText());
        EXPECT_TRUE(w.CheckSumText->isVisibleTo(&w));
        w.OKButton->click();
    });
    window->FileButton->click();

    EXPECT_EQ(engine->loads, QStringList{QStringLiteral("pattern.hex|1")});
    EXPECT_EQ(data().strFileName, QStringLiteral("pattern.hex"));
    // The recorded path keeps its trailing separator, apart from the name.
    EXPECT_EQ(data().strFilePath, folder + QLatin1Char('/'));
    EXPECT_TRUE(data().blnFileLoaded);
    EXPECT_FALSE(data().blnBufferEmpty);
    EXPECT_TRUE(window->FileButton->isEnabled());
    EXPECT_TRUE(window->txtFile->text().startsWith(QStringLiteral("pattern.hex")))
        << window->txtFile->text().toStdString();
    // The loaded file heads the recent-files list.
    EXPECT_EQ(recent.value(0), path);
    SetRecentFilesMenu({});
}

// One ExecuteBufferCommand(6, ...) call: the file to write, the type code passed, the expected
// answer, the type the engine should be asked for, and the boxes expected, in order.
struct AutomationLoadCase
{
    const char* name;
    const char* file; // written into the test's folder; "" names a missing file
    qint32 typeCode;
    bool result;
    qint32 loadedAs;   // the type the engine was asked for, -1 when it was not asked
    QStringList boxes; // "title|text"
};

// Runs once for each case instantiated below, each test named by the case's name field.
class AutomationLoadTest : public BufferWindowTest, public ::testing::WithParamInterface<AutomationLoadCase>
{};

TEST_P(AutomationLoadTest, LoadsWithNoWindowAndAnswersWhetherAFileWasLoaded)
{
    const AutomationLoadCase& c = GetParam();
    // An empty file field gives a path in the folder that is never written, so the load meets a
    // missing file.
    const QString path = QString::fromUtf8(c.file).isEmpty() ? folder + QStringLiteral("/missing.hex")
                                                             : WriteFile(QString::fromUtf8(c.file), kIntel);
    // Failed loads leave this earlier file in place.
    data().strFileName = QStringLiteral("before.bin");
    data().strFilePath = QStringLiteral("/old/");
    // One OK answer is queued for each expected box, so that no box waits unanswered.
    for (int i = 0; i < c.boxes.size(); ++i)
        ui().Answer(vb::vbOK);

    // Command 6 loads the given path with the given type code and opens no window.
    EXPECT_EQ(window->ExecuteBufferCommand(6, path, c.typeCode), c.result);

    EXPECT_EQ(Boxes(), c.boxes);
    // A loadedAs of -1 means the failure was caught before the engine was asked to load.
    if (c.loadedAs >= 0)
        EXPECT_EQ(engine->loads, QStringList{QStringLiteral("%1|%2").arg(QFileInfo(path).fileName()).arg(c.loadedAs)});
    else
        EXPECT_TRUE(engine->loads.isEmpty());
    // Only a successful load replaces the recorded name; a failure keeps the earlier name and path
    // and leaves no file loaded.
    if (c.result) {
        EXPECT_EQ(data().strFileName, QFileInfo(path).fileName());
    } else {
        EXPECT_EQ(data().strFileName, QStringLiteral("before.bin"));
        EXPECT_EQ(data().strFilePath, QStringLiteral("/old/"));
        EXPECT_FALSE(data().blnFileLoaded);
    }
    EXPECT_TRUE(window->FileButton->isEnabled());
}

// Code 255 is detected as type 1, and code 3 reaches the engine unchanged; a missing file stops at
// File Name Error with no load; code 42 is passed on as 42 and fails with the loading box.
INSTANTIATE_TEST_SUITE_P(
    Codes, AutomationLoadTest,
    ::testing::Values(
        AutomationLoadCase{"DetectedType", "a.hex", 255, true, 1, {}},
        AutomationLoadCase{"GivenTypeWhateverTheListShows", "b.hex", 3, true, 3, {}},
        AutomationLoadCase{"MissingFile",
                           "",
                           255,
                           false,
                           -1,
                           {QStringLiteral("File Name Error|You must select a valid data pattern file!")}},
        AutomationLoadCase{
            "UnknownCode", "c.hex", 42, false, 42, {QStringLiteral("File Loading|    Error loading the file!     ")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The status line names the command-line data file (nothing when the
// command line named none), never the name an automation client or the
// shared file browser last had.
TEST_F(BufferWindowTest, AMissingFileNamesTheCommandLineDataFileInTheStatusLine)
{
    const QString path = folder + QStringLiteral("/gone.hex");
    ui().Answer(vb::vbOK);
    // A missing file given to command 6 yields the status line with no name after it, and its path
    // appears nowhere in the status lines.
    EXPECT_FALSE(window->ExecuteBufferCommand(6, path, 255));
    EXPECT_TRUE(StatusLines().contains(QStringLiteral("Error accessing the file ")))
        << StatusLines().join('\n').toStdString();
    EXPECT_FALSE(StatusLines().join('\n').contains(path));

    const QString named = folder + QStringLiteral("/named-on-the-command-line.hex");
    // The command-line file and the shared browser's FileName differ, so the status line shows
    // which one it takes.
    SetCmdLineDataFile(named);
    main->dlgCommonDialog.FileName = folder + QStringLiteral("/unrelated.hex");
    ui().Answer(vb::vbOK);
    window->LoadCmdLnDataPatternFile();
    // Cleared straight away, so what follows starts with no command-line file.
    SetCmdLineDataFile(QString());
    EXPECT_TRUE(StatusLines().contains(QStringLiteral("Error accessing the file ") + named))
        << StatusLines().join('\n').toStdString();
    EXPECT_FALSE(StatusLines().join('\n').contains(QStringLiteral("unrelated.hex")));
}

TEST_F(BufferWindowTest, AMalformedFileLeavesSummaryAndBufferAsBefore)
{
    const QString good = WriteFile(QStringLiteral("good.hex"), kIntel);
    // A good load first sets the summary, buffer and name that the failed load must leave alone.
    ASSERT_TRUE(window->ExecuteBufferCommand(6, good, 255));
    const QString summary = window->txtFile->text();
    const QByteArray bytes = engine->buffer;
    const QString bad = WriteFile(QStringLiteral("bad.hex"), "BAD\n");

    ui().Answer(vb::vbOK);
    // The malformed text, given as type 1, fails in the engine and shows a single loading box.
    EXPECT_FALSE(window->ExecuteBufferCommand(6, bad, 1));

    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("File Loading|    Error loading the file!     ")});
    EXPECT_EQ(engine->buffer, bytes);
    EXPECT_EQ(window->txtFile->text(), summary);
    EXPECT_EQ(data().strFileName, QStringLiteral("good.hex"));
    EXPECT_TRUE(data().blnFileLoaded);
    // The buffer's type name stays the good file's name, with no change mark.
    EXPECT_EQ(window->BufferTypeGetName(), QStringLiteral("good.hex"));
    // The engine's reason follows the box.
    EXPECT_TRUE(StatusLines().contains(bad + QStringLiteral(", line 1: bad checksum")));
}

TEST_F(BufferWindowTest, ACancelledBrowseLoadsNothingAndAnswersFalse)
{
    // An empty answer from the browser stands for a cancelled browse.
    ui().Answer(QString()); // the browser, cancelled
    // Command 1 with no path browses for a file; a cancelled browse answers false and loads
    // nothing.
    EXPECT_FALSE(window->ExecuteBufferCommand(1, QString(), -1));
    EXPECT_TRUE(engine->loads.isEmpty());
    EXPECT_FALSE(data().blnFileLoaded);
}

TEST_F(BufferWindowTest, ARecentFileLoadsOnceAfterItsDialogIsConfirmed)
{
    const QString path = WriteFile(QStringLiteral("recent.hex"), kIntel);
    // Command 1 with a path still opens the load dialog; the load happens only after its OK, and
    // only once.
    OnDialog<frmBufferLoad>([](frmBufferLoad& load) { load.OKButton->click(); });
    EXPECT_TRUE(window->ExecuteBufferCommand(1, path, -1));
    EXPECT_EQ(engine->loads, QStringList{QStringLiteral("recent.hex|1")});
}

TEST_F(BufferWindowTest, AReversedRangeIsRefusedAndNothingIsLoaded)
{
    const QString path = WriteFile(QStringLiteral("range.hex"), kIntel);
    OnDialog<frmBufferLoad>([&](frmBufferLoad& load) {
        // With the entire file and automatic addressing both off, the typed addresses count: low
        // 100 is above high 50.
        load.LoadEntireFile->setChecked(false);
        load.AutoAddrLoad->setChecked(false);
        load.LowAddrLoad->setText(QStringLiteral("100"));
        load.HighAddrLoad->setText(QStringLiteral("50"));
        // Two OK answers, one for the box raised by the OK click and one for the box raised by the
        // direct CommitDlg call.
        ui().Answer(vb::vbOK);
        ui().Answer(vb::vbOK);
        load.OKButton->click();
        EXPECT_FALSE(load.CommitDlg(255));
        // The refused dialog stays open, so it is cancelled to end the command.
        load.CancelButton->click();
    });
    EXPECT_FALSE(window->ExecuteBufferCommand(1, path, -1));
    EXPECT_TRUE(engine->loads.isEmpty());
    EXPECT_TRUE(Boxes().contains(QStringLiteral(
        "Configuration Error|The lowest address is larger than the highest address! Please check the configuration!")));
}

TEST_F(BufferWindowTest, ClearShowsTheBufferEmpty)
{
    const QString path = WriteFile(QStringLiteral("c.hex"), kIntel);
    ASSERT_TRUE(window->ExecuteBufferCommand(6, path, 255));
    // Command 5 clears the buffer: the summary reads <Empty>, no file is loaded and the buffer is
    // marked empty.
    EXPECT_TRUE(window->ExecuteBufferCommand(5, QString(), -1));
    EXPECT_EQ(window->txtFile->text(), QStringLiteral("<Empty>"));
    EXPECT_FALSE(data().blnFileLoaded);
    EXPECT_TRUE(data().blnBufferEmpty);
}

TEST_F(BufferWindowTest, ARunTimeFailureShowsItsOwnDescriptionAndFreesTheFileButton)
{
    // Engine calls for BufferSize now fail; command 7 meets that failure and shows its description
    // in a System Error box.
    engine->failing.insert(QXPgmrId::BufferSize);
    ui().Answer(vb::vbOK);
    EXPECT_FALSE(window->ExecuteBufferCommand(7, QString(), -1));
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_EQ(Boxes().first(), QStringLiteral("System Error|Member not found."));
    EXPECT_TRUE(window->FileButton->isEnabled());
    // Even after the failure the File button is free again and no data pattern window is left
    // held.
    EXPECT_EQ(window->m_frmBufferCmd, nullptr);
}

TEST_F(BufferWindowTest, SaveToTheRecordedFileWritesItWithoutAsking)
{
    const QString path = WriteFile(QStringLiteral("s.hex"), kIntel);
    ASSERT_TRUE(window->ExecuteBufferCommand(6, path, 255));
    // Changed contents and a dirty flag; command 2 writes them to the recorded file with no
    // browser and no box, then clears the flag.
    engine->buffer = "changed";
    window->bBufferDirty = true;
    EXPECT_TRUE(window->ExecuteBufferCommand(2, QString(), -1));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("changed"));
    EXPECT_FALSE(window->bBufferDirty);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(BufferWindowTest, AFailedSaveRecordsNoFileAndKeepsTheBufferUnsaved)
{
    const QString path = WriteFile(QStringLiteral("keep.hex"), kIntel);
    ASSERT_TRUE(window->ExecuteBufferCommand(6, path, 255));
    window->bBufferDirty = true;
    // A failing save result from the engine; the engine's reason reaches the status line after the
    // saving box.
    engine->saveResult = 9;
    const QString other = folder + QStringLiteral("/sub/new.hex");
    // Save As is given a path in a subfolder as the browser's answer.
    ui().Answer(other); // the browser
    OnDialog<frmBufferSave>([&](frmBufferSave& save) {
        ui().Answer(vb::vbOK);
        save.OKButton->click();
    });
    // The command itself answers true although the save failed; the recorded name stays keep.hex
    // and the buffer stays dirty.
    EXPECT_TRUE(window->ExecuteBufferCommand(3, QString(), -1));
    EXPECT_TRUE(Boxes().contains(QStringLiteral("File Saving|    Error Saving the File!      ")));
    EXPECT_TRUE(StatusLines().contains(QStringLiteral("Disk full.")));
    EXPECT_EQ(data().strFileName, QStringLiteral("keep.hex"));
    EXPECT_TRUE(window->bBufferDirty);
}

TEST_F(BufferWindowTest, SaveAsCancelledSavesNothing)
{
    engine->buffer = "abc";
    ui().Answer(QString()); // the browser, cancelled
    // Save As with the browser cancelled answers true and writes no file into the folder.
    EXPECT_TRUE(window->ExecuteBufferCommand(3, QString(), -1));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(BufferWindowTest, ACommandLineFileLoadsWithNoWindowOnScreen)
{
    const QString path = WriteFile(QStringLiteral("cmd.hex"), kIntel);
    SetCmdLineDataFile(path);
    // The File button's command: the window's load takes the file and
    // confirms it itself.
    window->ExecuteBufferCommand(0, QString(), -1);
    // Nothing was queued for any dialog, yet the command-line file is loaded, with type 1 and no
    // box.
    EXPECT_EQ(engine->loads, QStringList{QStringLiteral("cmd.hex|1")});
    EXPECT_EQ(data().strFileName, QStringLiteral("cmd.hex"));
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(BufferWindowTest, SaveAsDropsATrailingSeparatorFromTheChosenName)
{
    engine->buffer = "xyz";
    // The chosen name ends in a separator; the file is saved as plain.bin and recorded as that
    // name plus its folder.
    ui().Answer(folder + QStringLiteral("/plain.bin/"));
    OnDialog<frmBufferSave>([](frmBufferSave& save) { save.OKButton->click(); });
    EXPECT_TRUE(window->ExecuteBufferCommand(3, QString(), -1));
    QFile f(folder + QStringLiteral("/plain.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("xyz"));
    EXPECT_EQ(data().strFileName, QStringLiteral("plain.bin"));
    EXPECT_EQ(data().strFilePath, folder + QLatin1Char('/'));
}

TEST_F(BufferWindowTest, EditMarksTheLoadedFileChanged)
{
    // A viewer that takes every setting and whose editor changes a byte.
    struct EditingViewer : DispatchObject
    {
        explicit EditingViewer(QByteArray& buffer)
            : DispatchObject(QString::fromLatin1(DataPaneControl::ClassName), DataPaneControl::Members())
        {
            AnswerUndeclaredAsFake();
            On(DataPaneId::ShowEditor, [&buffer](InvokeKind, QVariantList&) {
                buffer[0] = char(buffer[0] + 1);
                return QVariant();
            });
        }
    };
    main->vwBufViewer.Attach(std::make_unique<EditingViewer>(engine->buffer));
    const QString path = WriteFile(QStringLiteral("e.hex"), kIntel);
    ASSERT_TRUE(window->ExecuteBufferCommand(6, path, 255));
    // TakeWrites empties the engine's record of writes, so that only the edit's writes are checked
    // next.
    engine->TakeWrites();
    EXPECT_TRUE(window->ExecuteBufferCommand(4, QString(), -1));
    // Command 4 opens the editor; afterwards the edit flag is written, the buffer is dirty and the
    // name carries an asterisk in both the type name and the summary.
    EXPECT_TRUE(engine->TakeWrites().contains(QStringLiteral("BufferEditFlag=258")));
    EXPECT_TRUE(window->bBufferDirty);
    EXPECT_EQ(window->BufferTypeGetName(), QStringLiteral("e.hex*"));
    EXPECT_TRUE(window->txtFile->text().startsWith(QStringLiteral("e.hex*")));
    EXPECT_TRUE(data().blnFileLoaded);
}

// The settings folder full (the recent-files list cannot be saved): a load,
// by a client or by the operator's File > Open Data Pattern, stands whole,
// data and name, and the list's failure is told as not saved; no box waits.
TEST_F(BufferWindowTest, ALoadStandsWholeWhenTheRecentFilesCannotBeSaved)
{
    FullDisk disk;
    // Skipped wherever no full disk can be mounted.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    ASSERT_TRUE(QDir().mkpath(disk.Path(QStringLiteral("registry"))));
    const QString client = WriteFile(QStringLiteral("b.hex"), kIntel);
    // A second file with different contents, so the second load can be told apart in the buffer.
    const QByteArray other = ":0400000005060708DE\n:00000001FF\n";
    const QString operatorFile = WriteFile(QStringLiteral("c.hex"), other);
    // Both files are written before the disk is filled; pointing the registry folder at the full
    // disk makes saving the recent-files list fail.
    ASSERT_TRUE(disk.Fill());
    const ScopedEnv registry("TARVO_REGISTRY_DIR", disk.Path(QStringLiteral("registry")));
    // Counts the status lines saying the list was not saved, one expected for each load.
    const auto toldNotSaved = [&] {
        return StatusLines().filter(
            QStringLiteral("The recent files list was not saved: Failed to set registry value"));
    };

    EXPECT_TRUE(window->ExecuteBufferCommand(6, client, 255));
    EXPECT_EQ(engine->loads, QStringList{QStringLiteral("b.hex|1")});
    EXPECT_EQ(engine->buffer, kIntel);
    EXPECT_EQ(data().strFileName, QStringLiteral("b.hex"));
    EXPECT_TRUE(data().blnFileLoaded);
    EXPECT_EQ(toldNotSaved().size(), 1) << StatusLines().join('\n').toStdString();

    OnDialog<frmBufferCmd>([&](frmBufferCmd& w) { w.Open->click(); });
    OnDialog<frmBufferLoad>([&](frmBufferLoad& load) {
        ui().Answer(operatorFile);
        load.Browse->click();
        load.OKButton->click();
    });
    OnDialog<frmBufferCmd>([&](frmBufferCmd& w) { w.OKButton->click(); });
    window->FileButton->click();
    // The second load recorded, after the client's load.
    EXPECT_EQ(engine->loads.value(1), QStringLiteral("c.hex|1"));
    EXPECT_EQ(engine->buffer, other);
    EXPECT_EQ(data().strFileName, QStringLiteral("c.hex"));
    EXPECT_EQ(toldNotSaved().size(), 2) << StatusLines().join('\n').toStdString();
    // No System Error box: the list's failure is told only in the status line.
    EXPECT_TRUE(Boxes().filter(QStringLiteral("System Error")).isEmpty()) << Boxes().join('\n').toStdString();
}
