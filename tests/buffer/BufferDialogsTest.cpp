// The load and save dialogs and the fill-value control through their
// controls: the rules that enable and fill them, and the checks of what the
// operator types, with the exact texts and titles of their boxes.

#include "BufferFixture.h"

#include "buffer/DefaultBufferValue.h"
#include "buffer/LoadAddressCheck.h"
#include "buffer/frmBufferLoad.h"
#include "buffer/frmBufferSave.h"
#include "device/DeviceDialogs.h"
#include "platform/AppInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

// One row of the address-size table: the code of the selected entry, the engine's word-addressing
// flag, and the enabled and checked states that the byte and word options and their label must
// show after the update.
struct AddressSizeCase
{
    // This is stored as item data on the list's second entry, which is the selected one. In the
    // rows, codes 1 and 3 enable the choice, while codes 0, 2 and 16 disable it.
    qint32 typeCode;
    // This is written to the engine's WordAddressing setting before the update. In the enabled
    // rows it decides which of the two options ends up checked.
    bool engineWord;
    bool enabled;
    // The byte option starts checked. The disabled rows expect it to be unchecked, so the update
    // clears a stale check and does not merely grey it out.
    bool byteChecked;
    bool wordChecked;
};

class AddressSizeTest : public BufferWindowTest, public ::testing::WithParamInterface<AddressSizeCase>
{};

TEST_P(AddressSizeTest, FollowsTheSelectedEntrysTypeCode)
{
    const AddressSizeCase& c = GetParam();
    // This is set before the update, because UpdateAddrSizeControls reads the flag from the engine
    // and not from the options.
    engine->Set(QXPgmrId::WordAddressing, c.engineWord);
    QComboBox list;
    // Entries whose positions are not their codes: the code decides.
    list.addItem(QStringLiteral("first"), 17);
    // The first entry holds 17 and the chosen one holds the case's code. For code 3 at index 1,
    // reading the position would give 1 and a byte choice, but the row expects a word choice.
    list.addItem(QStringLiteral("chosen"), c.typeCode);
    list.setCurrentIndex(1);
    QLabel label;
    QRadioButton byteOption, wordOption;
    byteOption.setChecked(true);
    // Takes the station's programmer object and the four controls. It reads the list's current
    // entry and sets all three enabled states and both checks in one call.
    frmBufferCmd::UpdateAddrSizeControls(gMainForm->station().QXProgrammer, &list, &label, &byteOption, &wordOption);
    EXPECT_EQ(byteOption.isEnabled(), c.enabled);
    EXPECT_EQ(wordOption.isEnabled(), c.enabled);
    EXPECT_EQ(label.isEnabled(), c.enabled);
    EXPECT_EQ(byteOption.isChecked(), c.byteChecked);
    EXPECT_EQ(wordOption.isChecked(), c.wordChecked);
}

// Code 1 with byte addressing is enabled with byte checked. Code 3 with word addressing is enabled
// with word checked. Codes 0, 2 and 16 leave everything disabled and unchecked, whether the engine
// flag is on or off.
INSTANTIATE_TEST_SUITE_P(Codes, AddressSizeTest,
                         ::testing::Values(AddressSizeCase{1, false, true, true, false},
                                           AddressSizeCase{3, true, true, false, true},
                                           AddressSizeCase{0, true, false, false, false},
                                           AddressSizeCase{2, false, false, false, false},
                                           AddressSizeCase{16, true, false, false, false}));

// One typed address: the text and radix given to LoadAddressCheck::Validate, the text the box must
// show afterwards, the last accepted value, and the box, if any, that the operator sees.
struct AddressTextCase
{
    const char* name;
    bool hex;
    const char* typed;
    const char* shown;  // what the box shows afterwards
    // The rows that accept all ones expect -1. That is because 4294967295 (FFFFFFFF) held in a
    // signed 32-bit value reads back as -1.
    qint32 last;        // the last accepted value afterwards (it starts at 16)
    const char* box;    // "title|text", or "" for none
    int boxesAtPutBack; // boxes already shown when the text went back; -1: none went back
};

class AddressTextTest : public BufferWindowTest, public ::testing::WithParamInterface<AddressTextCase>
{};

TEST_P(AddressTextTest, RefusedTextFallsBackToTheLastValue)
{
    const AddressTextCase& c = GetParam();
    // The check is built on the main form's programmer object, which is also where the engine
    // answers come from.
    LoadAddressCheck check(main->QXProgrammer);
    qint32 last = 16;
    // An answer for the box is queued only in rows that expect a box. That keeps Boxes() empty for
    // accepted texts.
    if (*c.box)
        ui().Answer(vb::vbOK);
    QString shown = QString::fromUtf8(c.typed);
    int boxesAtPutBack = -1;
    // Validate takes the text, the last accepted value by reference and the radix. It puts text
    // back through the callback, which records that text and how many boxes were already up at
    // that moment.
    check.Validate(shown, last, c.hex, [&](const QString& text) {
        shown = text;
        boxesAtPutBack = int(ui().Shown().size());
    });
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_EQ(boxesAtPutBack, c.boxesAtPutBack);
    // A refused text leaves last at 16, and an accepted text overwrites it.
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(Boxes(), *c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
}

// A refused text is replaced by the last value in the box's own radix: 16 shows as "16" in decimal
// but as "10" in hexadecimal, as the HexG row shows. An empty decimal text is refused as "no
// number", not taken as 0.
INSTANTIATE_TEST_SUITE_P(Texts, AddressTextTest,
                         ::testing::Values(AddressTextCase{"HexAllOnes", true, "FFFFFFFF", "FFFFFFFF", -1, "", -1},
                                           AddressTextCase{"DecimalTop", false, "4294967295", "4294967295", -1, "", -1},
                                           // A text that is no number goes back before the operator is told.
                                           AddressTextCase{"DecimalLetters", false, "12ab", "16", 16,
                                                           "Input Error|You must enter a valid decimal number!", 0},
                                           AddressTextCase{"HexG", true, "G", "10", 16,
                                                           "Input Error|You must enter a valid hexadecimal number!", 0},
                                           AddressTextCase{"DecimalEmpty", false, "", "16", 16,
                                                           "Input Error|You must enter a valid decimal number!", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BufferWindowTest, ADecimalAddressBeyond32BitsIsOutOfRangeNeverWrapped)
{
    LoadAddressCheck check(main->QXProgrammer);
    // An engine that would take the text must not make a small address of it.
    engine->On(QXPgmrId::IsValidDecimalText, [](InvokeKind, QVariantList&) { return VbBool(true); });
    qint32 last = 7;
    ui().Answer(vb::vbOK);
    QString shown;
    int boxesAtPutBack = -1;
    check.Validate(QStringLiteral("4294967296"), last, false, [&](const QString& text) {
        shown = text;
        boxesAtPutBack = int(ui().Shown().size());
    });
    EXPECT_EQ(shown, QStringLiteral("7"));
    // The order is the reverse of the input-error rows, where the text goes back before any box is
    // shown.
    EXPECT_EQ(boxesAtPutBack, 1); // told first, then put back
    EXPECT_EQ(last, 7);
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("Out of Range Error|You must enter a value between 0 and 4294967295")});
}

TEST_F(BufferWindowTest, LoadDialogWithoutAFileDisablesItsOptions)
{
    frmBufferLoad load(main->station(), main);
    load.Form_Load();
    EXPECT_TRUE(load.oFileNameText->text().isEmpty());
    // Every option that depends on a file stays disabled until a file is chosen. The object name
    // is streamed so that a failure names the widget.
    for (QWidget* w :
         std::initializer_list<QWidget*>{load.LoadFileAs, load.LoadFileAsLabel, load.LoadEntireFile, load.ClearBuf,
                                         load.AutoAddrLoad, load.LowAddrLoad, load.HighAddrLoad, load.BufAddrLoad})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(BufferWindowTest, LoadDialogFollowsTheDetectedFormat)
{
    // The ".jed" name and the content do not decide the format; the detectOverride set below does.
    const QString path = WriteFile(QStringLiteral("f.jed"), "QF100*\n");
    frmBufferLoad load(main->station(), main);
    load.Form_Load();

    engine->detectOverride = 2; // JEDEC: no range, no fill value
    // A path that exists returns true, and the dialog takes its format from the engine's
    // detection.
    ASSERT_TRUE(load.UpdateDialogSettings(path));
    EXPECT_EQ(load.TypeText->text(), QStringLiteral("JEDEC"));
    EXPECT_TRUE(load.LoadEntireFile->isChecked());
    EXPECT_FALSE(load.LoadEntireFile->isEnabled());
    EXPECT_FALSE(load.LowAddrLoad->isEnabled());
    EXPECT_EQ(load.LowAddrLoad->text(), QStringLiteral("0"));
    // For a format without a range, the bounds are the whole 32-bit span, 0 to 4294967295, shown
    // in decimal as the dialog starts.
    EXPECT_EQ(load.HighAddrLoad->text(), QStringLiteral("4294967295"));
    EXPECT_FALSE(load.m_oDefaultBufferValueCtrl->Enabled());
    EXPECT_FALSE(load.ByteAddrSize->isEnabled());

    engine->detectOverride = 99; // a code the list does not hold: Binary
    ASSERT_TRUE(load.UpdateDialogSettings(path));
    // An unknown detected code falls back to the list's Binary entry, whose item data is 0.
    EXPECT_EQ(load.LoadFileAs->currentData().toInt(), 0);
    EXPECT_EQ(load.TypeText->text(), QStringLiteral("Binary"));
    EXPECT_TRUE(load.LoadEntireFile->isEnabled());
    EXPECT_TRUE(load.m_oDefaultBufferValueCtrl->Enabled());

    // A path that does not exist returns false and keeps the earlier file selected.
    EXPECT_FALSE(load.UpdateDialogSettings(folder + QStringLiteral("/none.bin")));
    EXPECT_EQ(load.SelectedFile(), path);
}

TEST_F(BufferWindowTest, AutomaticLowAddressInHexShowsTheEnginesValue)
{
    const QString path = WriteFile(QStringLiteral("auto.hex"), ":00000001FF\n");
    // 0x1F00 is 7936. It shows as "1F00" once hexadecimal and automatic addressing are both
    // chosen.
    engine->Set(QXPgmrId::AutoLowestAddress, 0x1F00);
    frmBufferLoad load(main->station(), main);
    load.Form_Load();
    ASSERT_TRUE(load.UpdateDialogSettings(path));
    load.HexadecimalButton->setChecked(true);
    load.LoadEntireFile->setChecked(false);
    // Automatic addressing fills the low box from the engine and locks it. It does not check the
    // entire-file option again.
    load.AutoAddrLoad->setChecked(true);
    EXPECT_EQ(load.LowAddrLoad->text(), QStringLiteral("1F00"));
    EXPECT_FALSE(load.LowAddrLoad->isEnabled());
    EXPECT_FALSE(load.LoadEntireFile->isChecked());
    // The typing bound is the digit count of the 32-bit top: eight for FFFFFFFF and ten for
    // 4294967295.
    EXPECT_EQ(devicedialogs::TypedLengthBound(load.LowAddrLoad), 8);

    // Back to decimal: "FFFFFFFF" becomes the engine's decimal text.
    load.AutoAddrLoad->setChecked(false);
    // This text is typed while in hexadecimal. The switch to decimal must convert the whole value
    // to 4294967295 and must not cut it to fit.
    load.HighAddrLoad->setText(QStringLiteral("FFFFFFFF"));
    load.DecimalButton->setChecked(true);
    EXPECT_EQ(load.HighAddrLoad->text(), QStringLiteral("4294967295"));
    EXPECT_EQ(devicedialogs::TypedLengthBound(load.HighAddrLoad), 10);
    // Neither radix switch raised a box, even though the values sit at the 32-bit limit.
    EXPECT_TRUE(Boxes().isEmpty());
}

// A radix switch converts the boxes' whole texts and only then bounds what
// may be typed: nothing is cut, in either direction, at or past seven and
// eight hexadecimal digits.
TEST_F(BufferWindowTest, LoadRadixSwitchConvertsWholeAddresses)
{
    // The file has only 16 bytes. The addresses typed below are far past it, but the radix
    // switches still accept them without a box.
    const QString path = WriteFile(QStringLiteral("range.bin"), QByteArray(16, 'x'));
    frmBufferLoad load(main->station(), main);
    load.Form_Load();
    ASSERT_TRUE(load.UpdateDialogSettings(path));
    load.LoadEntireFile->setChecked(false);
    // The first row reaches eight hex digits and the 32-bit top. The second straddles the
    // seven-to-eight digit edge: 268435455 is FFFFFFF and 268435456 is 10000000. 123456789 is the
    // seven-digit 75BCD15.
    const struct
    {
        const char *low, *high, *buffer; // decimal
        const char *hexLow, *hexHigh, *hexBuffer;
    } cases[] = {
        {"3000000000", "4294967295", "123456789", "B2D05E00", "FFFFFFFF", "75BCD15"},
        {"268435455", "268435456", "0", "FFFFFFF", "10000000", "0"},
    };
    for (const auto& c : cases) {
        // Each round starts in decimal, so the texts below are read as decimal numbers.
        load.DecimalButton->click();
        load.LowAddrLoad->setText(QString::fromLatin1(c.low));
        load.HighAddrLoad->setText(QString::fromLatin1(c.high));
        load.BufAddrLoad->setText(QString::fromLatin1(c.buffer));
        load.HexadecimalButton->click();
        EXPECT_EQ(load.LowAddrLoad->text(), QString::fromLatin1(c.hexLow));
        EXPECT_EQ(load.HighAddrLoad->text(), QString::fromLatin1(c.hexHigh));
        EXPECT_EQ(load.BufAddrLoad->text(), QString::fromLatin1(c.hexBuffer));
        load.DecimalButton->click();
        EXPECT_EQ(load.LowAddrLoad->text(), QString::fromLatin1(c.low));
        EXPECT_EQ(load.HighAddrLoad->text(), QString::fromLatin1(c.high));
        EXPECT_EQ(load.BufAddrLoad->text(), QString::fromLatin1(c.buffer));
    }
    // A full box takes no more typing in either radix.
    load.HighAddrLoad->setText(QStringLiteral("4294967295"));
    QTest::keyClick(load.HighAddrLoad, Qt::Key_End);
    // The box already holds ten digits, the decimal bound, so an eleventh keystroke at the end is
    // refused.
    QTest::keyClick(load.HighAddrLoad, Qt::Key_1);
    EXPECT_EQ(load.HighAddrLoad->text(), QStringLiteral("4294967295"));
    load.HexadecimalButton->click();
    QTest::keyClick(load.HighAddrLoad, Qt::Key_End);
    QTest::keyClick(load.HighAddrLoad, Qt::Key_1);
    // After the switch the box holds eight hex digits, which is again full, so the extra '1' is
    // refused here too.
    EXPECT_EQ(load.HighAddrLoad->text(), QStringLiteral("FFFFFFFF"));
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();

    // Confirmed in hexadecimal, the whole values are stored.
    load.HighAddrLoad->setText(QStringLiteral("B2D05E00"));
    load.LowAddrLoad->setText(QStringLiteral("75BCD15"));
    load.OKButton->click();
    // lngHighAddrLoad is signed. 0xB2D05E00 is 3000000000, which is above the signed maximum, so
    // the test compares its unsigned reading.
    EXPECT_EQ(quint32(data().lngHighAddrLoad), 3000000000u);
    EXPECT_EQ(data().lngLowAddrLoad, 123456789);
}

struct StartFolderCase
{
    const char* name;
    const char* stored; // the pattern folder of the settings; "<patterns>": the test's folder
    bool loaded;        // a pattern of that folder is loaded
    const char* start;  // where the browser starts; "<home>", "<patterns>"
};

class StartFolderTest : public BufferWindowTest, public ::testing::WithParamInterface<StartFolderCase>
{};

TEST_P(StartFolderTest, TheBrowserStartsInThePatternsFolderElseAtHome)
{
    const StartFolderCase& c = GetParam();
    // Maps the placeholders: "<home>" becomes the home path with a slash, "<patterns>" becomes the
    // test folder with a slash, and any other text stays as it is.
    const auto place = [this](const char* text) {
        const QString t = QString::fromUtf8(text);
        if (t == QLatin1String("<home>"))
            return QDir::homePath() + QLatin1Char('/');
        return t == QLatin1String("<patterns>") ? folder + QLatin1Char('/') : t;
    };
    // The stored folder and whether a pattern is loaded are what Browse_Click uses to choose
    // InitDir.
    data().strFilePath = place(c.stored);
    data().blnFileLoaded = c.loaded;
    data().strFileName = c.loaded ? QStringLiteral("pattern.hex") : QString();
    frmBufferLoad load(main->station(), main);
    load.Form_Load();
    // The cancelled browser returns an empty name, so only the starting folder and the title are
    // checked.
    ui().Answer(QString()); // the browser, cancelled
    load.Browse_Click();
    EXPECT_EQ(main->dlgCommonDialog.InitDir, place(c.start));
    EXPECT_EQ(main->dlgCommonDialog.DialogTitle, QStringLiteral("Open"));
}

// The root "/" with nothing loaded, an empty folder and a missing folder all start at home. An
// existing folder is kept. The root is kept once a pattern from it is loaded.
INSTANTIATE_TEST_SUITE_P(
    Folders, StartFolderTest,
    ::testing::Values(StartFolderCase{.name = "FreshStationsRoot", .stored = "/", .loaded = false, .start = "<home>"},
                      StartFolderCase{.name = "Empty", .stored = "", .loaded = false, .start = "<home>"},
                      StartFolderCase{.name = "Gone", .stored = "/no/such/folder/", .loaded = false, .start = "<home>"},
                      StartFolderCase{.name = "Kept", .stored = "<patterns>", .loaded = false, .start = "<patterns>"},
                      StartFolderCase{.name = "RootOfTheLoadedPattern", .stored = "/", .loaded = true, .start = "/"}),
    [](const auto& info) { return std::string(info.param.name); });

// One typed fill value: the radix, the typed text, the text shown afterwards, CurrentValue, and
// the box as "title|text" or "".
struct FillCase
{
    const char* name;
    bool hex;
    const char* typed;
    const char* shown;
    qint32 value;
    const char* box;
};

class FillValueTest : public BufferWindowTest, public ::testing::WithParamInterface<FillCase>
{};

TEST_P(FillValueTest, KeepsTheValueWithinOneByte)
{
    const FillCase& c = GetParam();
    QRadioButton decimalButton;
    // The checked state of this button alone tells the control which radix to read and show.
    decimalButton.setChecked(!c.hex);
    // The engine's default byte, 16, is the value a refused text falls back to: "16" in decimal
    // and "10" in hexadecimal.
    engine->Set(QXPgmrId::DefaultBufferByte, 16);
    DefaultBufferValue control(main->QXProgrammer);
    control.SetDecimalButton(&decimalButton);
    control.InitDefaultBufValList();
    if (*c.box)
        ui().Answer(vb::vbOK);
    // Setting the edit text alone triggers the check and any box; no focus change happens in this
    // test.
    control.DefaultValText->setEditText(QString::fromUtf8(c.typed));
    EXPECT_EQ(control.DefaultValText->currentText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(control.CurrentValue(), c.value);
    EXPECT_EQ(Boxes(), *c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
}

// 255 and FF are the one-byte maxima and are accepted. 256 and 0x100 are out of range, and the box
// names the limit in the same radix ("255" or "FF"). "G" is not a hexadecimal number at all.
INSTANTIATE_TEST_SUITE_P(Texts, FillValueTest,
                         ::testing::Values(FillCase{"Decimal255", false, "255", "255", 255, ""},
                                           FillCase{"Decimal256", false, "256", "16", 16,
                                                    "Out of Range Error|You must enter a value between 0 and 255"},
                                           FillCase{"HexFF", true, "FF", "FF", 255, ""},
                                           FillCase{"Hex100", true, "100", "10", 16,
                                                    "Out of Range Error|You must enter a value between 0 and FF"},
                                           FillCase{"HexG", true, "G", "10", 16,
                                                    "Input Error|You must enter a valid hexadecimal number!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BufferWindowTest, FillValueFollowsTheHostsRadixAndTheAlgorithm)
{
    // A shown host window: the warning comes when the focus really leaves
    // the box for another control.
    QWidget host;
    auto* decimalButton = new QRadioButton(QStringLiteral("Decimal"), &host);
    decimalButton->setChecked(true);
    engine->Set(QXPgmrId::DefaultBufferByte, 255);
    auto* control = new DefaultBufferValue(main->QXProgrammer, &host);
    auto* other = new QLineEdit(&host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(decimalButton);
    layout->addWidget(control);
    layout->addWidget(other);
    control->SetDecimalButton(decimalButton);
    control->InitDefaultBufValList();
    // The engine's 255 is selected as the list's second entry.
    EXPECT_EQ(control->DefaultValText->currentIndex(), 1);

    // With auto-exclusive off, setChecked(false) can uncheck the only radio button, so the control
    // sees hexadecimal.
    decimalButton->setAutoExclusive(false);
    decimalButton->setChecked(false);
    // The update rewrites the list in the new radix: 255 becomes "FF" both in the edit text and in
    // the entry.
    control->UpdateDefaultBufValList();
    EXPECT_EQ(control->DefaultValText->currentText(), QStringLiteral("FF"));
    EXPECT_EQ(control->DefaultValText->itemText(1), QStringLiteral("FF"));

    // The algorithm asks for 255 under DEFAULT_BUFFER_VALUE and answers an empty QVariant for
    // every other parameter.
    engine->On(QXPgmrId::AlgorithmParameter, [](InvokeKind, QVariantList& args) {
        return args.value(0).toString() == QLatin1String("DEFAULT_BUFFER_VALUE") ? QVariant(255) : QVariant();
    });
    host.show();
    QApplication::setActiveWindow(&host);
    // The host must be the active window so that clicks and Tab move the real keyboard focus that
    // the warning waits for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QLineEdit* edit = control->DefaultValText->lineEdit();
    // The operator clicks into the box, types 0 over the value and tabs on.
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(control->DefaultValText->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0"));
    // The typed value counts at once; the comparison with the algorithm waits until focus leaves.
    EXPECT_EQ(control->CurrentValue(), 0);
    EXPECT_TRUE(ui().Shown().isEmpty()); // typing is no leaving
    // The answer is queued for the question that the Tab is expected to raise.
    ui().Answer(vb::vbNo);
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    ASSERT_EQ(ui().Shown().size(), 1);
    // Both values appear in hexadecimal with an "h" suffix: 0 as 0h and 255 as FFh.
    EXPECT_TRUE(
        ui().Shown().first().contains(QStringLiteral("This default buffer value (0h), does not match the one specified "
                                                     "by the algorithm (FFh). Are you sure you want to change it?")));
    // No: the algorithm's value is back.
    EXPECT_EQ(control->DefaultValText->currentText(), QStringLiteral("FF"));
    EXPECT_EQ(control->CurrentValue(), 255);

    // Back in and out with the algorithm's value: no question.
    control->DefaultValText->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(control->DefaultValText->hasFocus());
    // Leaving while the value equals the algorithm's 255 asks nothing, so the count of boxes stays
    // at one.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ui().Shown().size(), 1);
}

TEST_F(BufferWindowTest, SaveDialogOffersTheWritableTypesAndChecksTheRange)
{
    data().strFileName = QStringLiteral("out.hex");
    data().strFilePath = folder + QLatin1Char('/');
    // Type code 2 is not among the save formats (Binary, Intel Hex, Motorola S-Record), so the
    // first entry is selected.
    engine->Set(QXPgmrId::DataFileTypeCode, 2); // not writable here: the first entry
    engine->buffer = QByteArray(256, 'x');
    data().lngHighAddrSave = 255; // as the last load left it
    frmBufferSave save(main->station(), main);
    QStringList names;
    for (int i = 0; i < save.SaveFileAs->count(); ++i)
        names << save.SaveFileAs->itemText(i);
    EXPECT_EQ(
        names,
        (QStringList{QStringLiteral("Binary"), QStringLiteral("Intel Hex"), QStringLiteral("Motorola S-Record")}));
    EXPECT_EQ(save.SaveFileAs->currentIndex(), 0);
    EXPECT_EQ(save.SaveEntireBuf->checkState(), Qt::Checked);
    // The remembered high address, 255, is shown in decimal; for the 256-byte buffer that is its
    // last byte.
    EXPECT_EQ(save.HighAddrSave->text(), QStringLiteral("255"));

    save.SaveEntireBuf->setCheckState(Qt::Unchecked);
    save.LowAddrSave->setText(QStringLiteral("100"));
    // A low address of 100 above a high address of 50 must be refused before any file is written.
    save.HighAddrSave->setText(QStringLiteral("50"));
    ui().Answer(vb::vbOK);
    save.OKButton->click();
    EXPECT_EQ(
        Boxes(),
        QStringList{QStringLiteral(
            "Configuration Error|Lowest address is larger than Highest address!\\nPlease check your configuration!")});
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/out.hex")));

    // The recorded file exists now: reached without the browser, it is asked about.
    WriteFile(QStringLiteral("out.hex"), "old");
    save.SaveEntireBuf->setCheckState(Qt::Checked);
    // No to the overwrite question keeps the file that already exists, which still reads "old".
    ui().Answer(vb::vbNo);
    save.OKButton->click();
    QFile f(folder + QStringLiteral("/out.hex"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

// The save dialog's boxes show the remembered range whole in hexadecimal
// (seven digits typed at most, eight set by the dialog) and convert it whole
// both ways; a value above the decimal limit is told once and kept.
TEST_F(BufferWindowTest, SaveRangeConvertsWholeValuesBothWays)
{
    data().strFileName = QStringLiteral("out.hex");
    data().strFilePath = folder + QLatin1Char('/');
    engine->buffer = QByteArray(256, 'x');
    // FFFFFFF is the seven-digit value and 0x12345678 the eight-digit one. In decimal they are
    // 268435455 and 305419896.
    data().lngLowAddrSave = 268435455;  // FFFFFFF
    data().lngHighAddrSave = 305419896; // 12345678
    data().blnSaveEntireContents = false;
    // A DisplayRadix of 1 opens the dialog in hexadecimal, as the first two checks show.
    engine->Set(QXPgmrId::DisplayRadix, 1);
    frmBufferSave save(main->station(), main);
    EXPECT_EQ(save.LowAddrSave->text(), QStringLiteral("FFFFFFF"));
    EXPECT_EQ(save.HighAddrSave->text(), QStringLiteral("12345678"));
    ui().Answer(vb::vbOK);
    // The switch converts both values whole. 305419896 is above 268435455, the decimal limit named
    // in the box, so the box appears but the text is kept.
    save.DecimalButton->click();
    EXPECT_EQ(save.LowAddrSave->text(), QStringLiteral("268435455"));
    EXPECT_EQ(save.HighAddrSave->text(), QStringLiteral("305419896"));
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("Out of Range Error|You must enter a value between 0 and 268435455")});
    // The switch back to hexadecimal restores both texts and raises no second box.
    save.HexadecimalButton->click();
    EXPECT_EQ(save.LowAddrSave->text(), QStringLiteral("FFFFFFF"));
    EXPECT_EQ(save.HighAddrSave->text(), QStringLiteral("12345678"));
    EXPECT_EQ(Boxes().size(), 1);
}

TEST_F(BufferWindowTest, TheOemEditionsUpdateTakesTheTypedName)
{
    const QString first = WriteFile(QStringLiteral("first.hex"), ":00000001FF\n");
    const QString typed = WriteFile(QStringLiteral("typed.bin"), "abc");
    // The global flag makes the update control appear. Restore's destructor clears it on every
    // exit, including a failed ASSERT, so later tests see it off.
    gbChiseloEdition = true;
    struct Restore
    {
        ~Restore() { gbChiseloEdition = false; }
    } restore;
    frmBufferLoad load(main->station(), main);
    load.Form_Load();
    ASSERT_TRUE(load.UpdateDialogSettings(first));
    // The dialog is never shown, so visibility is judged relative to the dialog itself.
    EXPECT_TRUE(load.oUpdateFileInfo->isVisibleTo(&load));

    load.oFileNameText->setText(typed);
    load.oUpdateFileInfo->setEnabled(true);
    // An existing typed path becomes the selection, and the update button is disabled again.
    load.oUpdateFileInfo_Click();
    EXPECT_EQ(load.SelectedFile(), typed);
    EXPECT_FALSE(load.oUpdateFileInfo->isEnabled());

    load.oFileNameText->setText(folder + QStringLiteral("/nothing.bin"));
    load.oUpdateFileInfo->setEnabled(true);
    ui().Answer(vb::vbOK);
    // A typed path that does not exist raises the file-name box and leaves the earlier selection
    // in place.
    load.oUpdateFileInfo_Click();
    EXPECT_EQ(load.SelectedFile(), typed);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("File Name Error|You must specify a valid file!")});
}
