/*
 * Runs the dialog that picks a data pattern file and the options for loading it into the
 * programmer's buffer, then writes the choices into the station's ProgrammerClass record and the
 * engine. Form_Load fills the controls from the stored record and the engine: the radix, the
 * file-type list, the saved addresses and the fill value. Browsing or typing a name goes through
 * UpdateDialogSettings and ShowFileInfo, which detect the file's type and, through
 * LoadFileAs_Click, enable only the options that type allows. The address boxes are checked as
 * they are typed and converted whenever the radix changes. CommitDlg reads them back, refuses a
 * missing file or a bad range, and only on acceptance stores the range, radix and file location.
 * Cancel puts back the fill byte the engine held when the dialog opened.
 */
#include "frmBufferLoad.h"

#include "mainwindow/Station.h"

#include "BufferRules.h"
#include "CommonDialog.h"
#include "DefaultBufferValue.h"
#include "frmBufferCmd.h"

#include "device/DeviceDialogs.h"
#include "engine/EngineCodes.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/frmMain.h"
#include "operation/CBufferSource.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "platform/EngineCall.h"
#include "platform/RegularFile.h"
#include "platform/UiService.h"
#include "settings/ProgrammerClass.h"
#include "shell/CommandLine.h"
#include "shell/ShellUtilities.h"
#include "shell/StartUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using enginecall::Ask;
using enginecall::Try;

// Opens the error message CommitDlg shows when no regular file is selected; the offending name and
// its kind are appended after it when known.
const QString frmBufferLoad::kNoFileText = QStringLiteral("You must select a valid data pattern file!");

namespace {

// Each address box starts as "0", so an untouched box still parses as address zero.
QLineEdit* AddressBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// An invalid date and the record's ZeroDate sentinel both mean "no date", and ShowFileInfo then
// leaves the Date caption blank.
bool IsZeroDate(const QDateTime& date)
{
    return !date.isValid() || date == ProgrammerClass::ZeroDate();
}

// The folder of the data patterns, with its closing "/": the loaded
// pattern's. With none loaded, a fresh station's (the root, the stored
// default) or one that is gone starts the browser in the user's home, as the
// job dialogs start in the user's own folder.
QString StartFolder(const ProgrammerClass& d)
{
    const QFileInfo folder(d.strFilePath);
    const bool loaded = d.blnFileLoaded && !d.strFileName.isEmpty();
    if (d.strFilePath.isEmpty() || (!loaded && (!folder.isDir() || folder.isRoot())))
        return CommonDialog::HomeFolder();
    // Adds the separator only when missing, e.g. "/data" becomes "/data/", so ShowLoadedFile can
    // form a path with m_folder + strFileName.
    return d.strFilePath.endsWith(QLatin1Char('/')) ? d.strFilePath : d.strFilePath + QLatin1Char('/');
}

} // namespace

// Builds the widgets and layouts and wires the signals; it fills no values, since Form_Load does
// that.
frmBufferLoad::frmBufferLoad(Station& station, QWidget* parent)
    : QDialog(parent),
      m_station(station),
      m_check(engine())
{
    setObjectName(QStringLiteral("frmBufferLoad"));
    setWindowTitle(QStringLiteral("Load File Into Buffer"));

    Label1 = devicedialogs::Caption(this, "Label1", QStringLiteral("File Name:"));
    oFileNameText = new QLineEdit(this);
    oFileNameText->setObjectName(QStringLiteral("oFileNameText"));
    oFileNameText->setToolTip(QStringLiteral("File Name Text"));
    Label2 = devicedialogs::Caption(this, "Label2", QStringLiteral("Date:"));
    DateText = devicedialogs::Caption(this, "DateText", QString(), QStringLiteral("Selected File Modified by Date"));
    Label3 = devicedialogs::Caption(this, "Label3", QStringLiteral("Size:"));
    SizeText = devicedialogs::Caption(this, "SizeText", QString(), QStringLiteral("Selected File Size"));
    Label4 = devicedialogs::Caption(this, "Label4", QStringLiteral("Type:"));
    TypeText = devicedialogs::Caption(this, "TypeText", QString(), QStringLiteral("Selected File Type"));
    oUpdateFileInfo = devicedialogs::Button(this, "oUpdateFileInfo", QStringLiteral("&Update File Info"));
    Browse = devicedialogs::Button(this, "Browse", QStringLiteral("&Browse..."));
    Browse->setToolTip(QStringLiteral("Select A File"));
    // Focused, it takes Enter itself: Enter browses until a file is chosen.
    Browse->setAutoDefault(true);
    LoadFileAsLabel = devicedialogs::Caption(this, "LoadFileAsLabel", QStringLiteral("Load File As:"));
    LoadFileAs = new QComboBox(this);
    LoadFileAs->setObjectName(QStringLiteral("LoadFileAs"));
    LoadFileAs->setToolTip(QStringLiteral("Select A File Type"));

    BufLoadOptions = new QGroupBox(QStringLiteral("Buffer Load Options"), this);
    BufLoadOptions->setObjectName(QStringLiteral("BufLoadOptions"));
    LoadEntireFile = devicedialogs::Check(BufLoadOptions, "LoadEntireFile", QStringLiteral("Load Entire File:"));
    ClearBuf = devicedialogs::Check(BufLoadOptions, "ClearBuf", QStringLiteral("Clear Buffer Before Loading:"));
    AutoAddrLoad =
        devicedialogs::Check(BufLoadOptions, "AutoAddrLoad", QStringLiteral("Automatic Lowest Address To Load:"));
    LowAddrLabel =
        devicedialogs::Caption(BufLoadOptions, "LowAddrLabel", QStringLiteral("Lowest Address From File To Load:"));
    LowAddrLoad = AddressBox(BufLoadOptions, "LowAddrLoad");
    HighAddrLabel =
        devicedialogs::Caption(BufLoadOptions, "HighAddrLabel", QStringLiteral("Highest Address From File To Load:"));
    HighAddrLoad = AddressBox(BufLoadOptions, "HighAddrLoad");
    BufAddrLabel =
        devicedialogs::Caption(BufLoadOptions, "BufAddrLabel", QStringLiteral("Address In Buffer To Place Data:"));
    BufAddrLoad = AddressBox(BufLoadOptions, "BufAddrLoad");
    auto* options = new QFormLayout(BufLoadOptions);
    options->addRow(LoadEntireFile);
    options->addRow(ClearBuf);
    options->addRow(AutoAddrLoad);
    options->addRow(LowAddrLabel, LowAddrLoad);
    options->addRow(HighAddrLabel, HighAddrLoad);
    options->addRow(BufAddrLabel, BufAddrLoad);

    AddrSizeLabel = devicedialogs::Caption(this, "AddrSizeLabel", QStringLiteral("Address Size:"));
    ByteAddrSize = devicedialogs::Option(this, "ByteAddrSize", QStringLiteral("Byte"));
    WordAddrSize = devicedialogs::Option(this, "WordAddrSize", QStringLiteral("Word"));
    // RadixFrame sets DecimalButton and HexadecimalButton through its arguments, so they can be
    // named and labelled only after it returns.
    DisplayFmt = devicedialogs::RadixFrame(this, DecimalButton, HexadecimalButton);
    DecimalButton->setObjectName(QStringLiteral("DecimalButton"));
    DecimalButton->setText(QStringLiteral("Decimal"));
    HexadecimalButton->setObjectName(QStringLiteral("HexadecimalButton"));
    HexadecimalButton->setText(QStringLiteral("Hexadecimal"));
    m_oDefaultBufferValueCtrl = new DefaultBufferValue(engine(), this);
    OKButton = devicedialogs::Button(this, "OKButton", QStringLiteral("&OK"));
    CancelButton = devicedialogs::Button(this, "CancelButton", QStringLiteral("&Cancel"));
    OKButton->setDefault(true);

    auto* file = new QGridLayout;
    file->addWidget(Label1, 0, 0);
    file->addWidget(oFileNameText, 0, 1, 1, 3);
    file->addWidget(Browse, 0, 4);
    file->addWidget(Label2, 1, 0);
    file->addWidget(DateText, 1, 1);
    file->addWidget(Label3, 1, 2);
    file->addWidget(SizeText, 1, 3);
    file->addWidget(oUpdateFileInfo, 1, 4);
    file->addWidget(Label4, 2, 0);
    file->addWidget(TypeText, 2, 1);
    file->addWidget(LoadFileAsLabel, 3, 0);
    file->addWidget(LoadFileAs, 3, 1, 1, 3);
    auto* addressSize = new QHBoxLayout;
    addressSize->addWidget(AddrSizeLabel);
    addressSize->addWidget(ByteAddrSize);
    addressSize->addWidget(WordAddrSize);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(BufLoadOptions);
    layout->addLayout(addressSize);
    layout->addWidget(DisplayFmt);
    layout->addWidget(m_oDefaultBufferValueCtrl);
    layout->addLayout(devicedialogs::ButtonRow(OKButton, CancelButton));

    connect(OKButton, &QPushButton::clicked, this, &frmBufferLoad::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmBufferLoad::CancelButton_Click);
    connect(Browse, &QPushButton::clicked, this, &frmBufferLoad::Browse_Click);
    connect(oUpdateFileInfo, &QPushButton::clicked, this, &frmBufferLoad::oUpdateFileInfo_Click);
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, which is why
    // SelectFileType calls LoadFileAs_Click itself.
    connect(LoadFileAs, &QComboBox::activated, this, [this] { LoadFileAs_Click(); });
    connect(LoadEntireFile, &QCheckBox::toggled, this, [this] { LoadEntireFile_Click(); });
    connect(AutoAddrLoad, &QCheckBox::toggled, this, [this] { AutoAddrLoad_Click(); });
    // Both exclusive buttons emit toggled on a switch; the `on` test runs only the newly checked
    // one, so the boxes are converted once and not back again.
    connect(DecimalButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            DecimalButton_Click();
    });
    connect(HexadecimalButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            HexadecimalButton_Click();
    });
    // Each box passes its own last-value member by reference, so a correction to one box never
    // touches another's remembered value.
    connect(LowAddrLoad, &QLineEdit::textChanged, this, [this] { AddressChanged(LowAddrLoad, m_lastLow); });
    connect(HighAddrLoad, &QLineEdit::textChanged, this, [this] { AddressChanged(HighAddrLoad, m_lastHigh); });
    connect(BufAddrLoad, &QLineEdit::textChanged, this, [this] { AddressChanged(BufAddrLoad, m_lastBuffer); });
    // textEdited fires on typing only, so a path shown by ShowFileInfo does not enable Update File
    // Info; only a typed change does.
    connect(oFileNameText, &QLineEdit::textEdited, this, [this] { oUpdateFileInfo->setEnabled(true); });
    oFileNameText->installEventFilter(this);
}

frmBufferLoad::~frmBufferLoad()
{
    // Removes the filter installed at the end of the constructor before the line edit and the
    // dialog are torn down.
    oFileNameText->removeEventFilter(this);
}

QXPgmrControl& frmBufferLoad::engine() const
{
    return m_station.QXProgrammer;
}
ProgrammerClass& frmBufferLoad::data() const
{
    return m_station.pgmrData();
}

bool frmBufferLoad::hex() const
{
    return HexadecimalButton->isChecked();
}

void frmBufferLoad::Form_Load()
{
    // The fill-value control is handed the decimal button first, since InitLoadControls and the
    // radix switches below ask it for its list.
    m_oDefaultBufferValueCtrl->SetDecimalButton(DecimalButton);
    // Keeps the engine's fill byte as it was on opening; CancelButton_Click writes it back. 0 is
    // the value used if the engine cannot be asked.
    m_keptFill = Ask([this] { return engine().DefaultBufferByte(); }, qint32(0));
    m_browsed = false;
    ProgrammerClass& d = data();
    // Seeds the per-box values AddressChanged and ConvertAddressBoxes fall back on with the last
    // stored range.
    m_lastLow = d.lngLowAddrLoad;
    m_lastHigh = d.lngHighAddrLoad;
    m_lastBuffer = d.lngBufLoadAddr;
    m_folder = StartFolder(d);
    // Parsed values restart at zero on each load, so CommitDlg never falls back on numbers parsed
    // in an earlier showing.
    m_parsedLow = m_parsedHigh = m_parsedBuffer = 0;
    ShowEngineRadix();
    InitLoadControls();
    // In browse mode the stored file is not shown, so m_selectedPath keeps whatever a browse
    // already put there.
    if (!m_browseMode)
        ShowLoadedFile();
    // With no file selected this blanks the name and disables every load option, so nothing can be
    // set before a file is chosen.
    ApplySelectedFile();
    devicedialogs::CentreOnScreen(this);
    frmBufferCmd::UpdateAddrSizeControls(engine(), LoadFileAs, AddrSizeLabel, ByteAddrSize, WordAddrSize);
    // With gbChiseloEdition the name can be typed and is confirmed by Update File Info, which
    // stays disabled until a keystroke; otherwise the box is display-only and styled like a
    // caption.
    if (gbChiseloEdition) {
        oUpdateFileInfo->setVisible(true);
        oUpdateFileInfo->setEnabled(false);
    } else {
        oFileNameText->setEnabled(true);
        oFileNameText->setReadOnly(true);
        // Nothing can be typed into it: the focus goes past it to Browse...
        oFileNameText->setFocusPolicy(Qt::NoFocus);
        oFileNameText->setStyleSheet(
            QStringLiteral("QLineEdit { background: palette(button); color: palette(window-text); }"));
        oUpdateFileInfo->setVisible(false);
        oUpdateFileInfo->setEnabled(false);
    }
    const QString commandLineFile = GetCmdLineDataFile();
    // A data file named on the command line is selected and committed at once, with the type code
    // from the list that detection just set.
    if (!commandLineFile.isEmpty()) {
        UpdateDialogSettings(commandLineFile);
        CommitDlg(SelectedFileType());
    }
}

void frmBufferLoad::showEvent(QShowEvent* event)
{
    // Called before the base handler so the focus choice is made on every showing, not only the
    // first.
    Form_Activate();
    QDialog::showEvent(event);
}

void frmBufferLoad::Form_Activate()
{
    // A file just browsed is confirmed with Enter; else the operator starts
    // by choosing one.
    if (m_browsed)
        OKButton->setFocus();
    else if (!gbChiseloEdition)
        Browse->setFocus();
}

void frmBufferLoad::ShowEngineRadix()
{
    // An engine radix of 1 selects hexadecimal and any other value decimal; CommitDlg writes back
    // 1 or 0 in the same sense.
    devicedialogs::SelectRadix(DecimalButton, HexadecimalButton,
                               Ask([this] { return engine().DisplayRadix(); }, qint32(0)) == 1);
}

void frmBufferLoad::InitLoadControls()
{
    const ProgrammerClass& d = data();
    AutoAddrLoad->setChecked(d.blnAutoLowAddr);
    ClearBuf->setChecked(d.blnClearLoad);
    LoadEntireFile->setChecked(d.blnLoadEntireFile);
    // The list is filled before the addresses are shown, because SelectFileType enables or
    // disables the boxes those values go into.
    FillFileTypeList();
    ShowSavedAddresses();
    m_oDefaultBufferValueCtrl->InitDefaultBufValList();
}

void frmBufferLoad::FillFileTypeList()
{
    LoadFileAs->clear();
    const qint32 count = Ask([this] { return engine().FileTypeCount(); }, qint32(0));
    for (qint32 i = 0; i < count; ++i) {
        qint32 code = i;
        // The item data is the position i in the engine's list, so a file-type code equals its
        // index there; code is copied for the capture.
        LoadFileAs->addItem(Ask([&] { return engine().FileTypeNameAt(code); }, QString()), i);
    }
    SelectFileType(FileTypes::FT_BINARY);
}

qint32 frmBufferLoad::SelectedFileType() const
{
    const QVariant code = LoadFileAs->currentData();
    return code.isValid() ? code.toInt() : FileTypes::FT_BINARY;
}

void frmBufferLoad::SelectFileType(qint32 code)
{
    // A code the list does not hold (a format the engine detected but does
    // not name) is read as Binary.
    int position = LoadFileAs->findData(code);
    if (position < 0)
        position = LoadFileAs->findData(FileTypes::FT_BINARY);
    LoadFileAs->setCurrentIndex(position);
    LoadFileAs_Click();
}

void frmBufferLoad::ShowSavedAddresses()
{
    const ProgrammerClass& d = data();
    // Without a loaded file the stored range belongs to no file, so the boxes go back to their
    // defaults instead.
    if (!d.blnFileLoaded) {
        ResetAddressBoxes();
        return;
    }
    LowAddrLoad->setText(m_check.Text(d.lngLowAddrLoad, hex()));
    HighAddrLoad->setText(m_check.Text(d.lngHighAddrLoad, hex()));
    // The buffer address is formatted directly instead of through m_check.Text, so it shows plain
    // digits in either radix.
    BufAddrLoad->setText(hex() ? bufferrules::HexDigits(d.lngBufLoadAddr) : QString::number(d.lngBufLoadAddr));
}

void frmBufferLoad::ResetAddressBoxes()
{
    BufAddrLoad->setText(QStringLiteral("0"));
    LowAddrLoad->setText(QStringLiteral("0"));
    HighAddrLoad->setText(m_check.Text(-1, hex()));
}

void frmBufferLoad::ShowLoadedFile()
{
    const ProgrammerClass& d = data();
    // A stored file is shown only while it is still marked loaded and has a name; otherwise every
    // file caption and m_selectedPath are cleared.
    if (d.blnFileLoaded && !d.strFileName.isEmpty()) {
        ShowFileInfo(m_folder + d.strFileName);
        return;
    }
    oFileNameText->clear();
    m_selectedPath.clear();
    SizeText->clear();
    TypeText->clear();
    DateText->clear();
}

void frmBufferLoad::ApplySelectedFile()
{
    // With a file selected, the options are enabled according to its listed type; without one, the
    // name, the options and the type list stay disabled.
    if (!m_selectedPath.isEmpty()) {
        LoadFileAs_Click();
        return;
    }
    oFileNameText->clear();
    DisableLoadOptions();
    LoadFileAs->setEnabled(false);
    LoadFileAsLabel->setEnabled(false);
}

void frmBufferLoad::ShowFileSize()
{
    QString path = m_selectedPath;
    const qint32 size = Ask([&] { return engine().GetFileSize(path); }, qint32(0));
    // The same size is shown in the current radix: 4096 shows as "4096 bytes" in decimal, or as
    // its HexDigits text followed by "h bytes" in hex.
    SizeText->setText(hex() ? bufferrules::HexDigits(size) + QStringLiteral("h bytes")
                            : QString::number(size) + QStringLiteral(" bytes"));
}

void frmBufferLoad::ShowFileInfo(const QString& path)
{
    // m_selectedPath is set before anything else, because ShowFileSize and the SelectFileType call
    // below both rely on it.
    m_selectedPath = path;
    SetCompactPathText(oFileNameText, this, path);
    const QDateTime date = Ask([&] { return engine().GetFileDate(path, true); }, QDateTime());
    DateText->setText(IsZeroDate(date) ? QString() : CBufferSource::GeneralDate(date));
    ShowFileSize();
    QString asked = path;
    // Detection falls back to Binary, and SelectFileType maps a code the list lacks to Binary too,
    // so TypeText always names a listed entry.
    const qint32 detected = Ask([&] { return engine().DetectFileType(asked); }, qint32(FileTypes::FT_BINARY));
    SelectFileType(detected);
    TypeText->setText(LoadFileAs->currentText());
}

bool frmBufferLoad::UpdateDialogSettings(const QString& path)
{
    // An empty name, a missing path or anything but a regular file changes nothing and returns
    // false, which oUpdateFileInfo_Click reports.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The next browse starts in the new file's folder, and the boxes are reset because the
    // previous file's range does not carry over.
    m_folder = bufferrules::SplitPath(path).folder;
    ShowFileInfo(path);
    ResetAddressBoxes();
    ApplySelectedFile();
    return true;
}

void frmBufferLoad::ShowOpenDialog(const QString& fileName, qint32 command)
{
    // The browser is shared through the main form, so title, filter, name and folder are all set
    // again on every use.
    CommonDialog& browser = gMainForm->dlgCommonDialog;
    browser.DialogTitle = QStringLiteral("Open");
    browser.FileName.clear();
    browser.Filter = QStringLiteral("All Files (*.*)|*.*");
    browser.InitDir = m_folder;
    browser.Flags = 2052; // the path must exist; no read-only box
    // A given name, or command 6, takes the name as it stands without showing the browser; an
    // empty or unusable name then changes nothing.
    if (!fileName.isEmpty() || command == 6)
        browser.FileName = fileName;
    else
        browser.ShowOpen();
    UpdateDialogSettings(browser.FileName);
}

void frmBufferLoad::BrowseForDataPattern(const QString& fileName, qint32 command)
{
    ShowOpenDialog(fileName, command);
    // Marks the dialog as browsed even if no file was taken, so Form_Activate moves the focus to
    // OK.
    m_browsed = true;
}

void frmBufferLoad::Browse_Click()
{
    ShowOpenDialog(QString(), 0);
    // A file chosen is confirmed with Enter next, as after a browse that
    // opened the dialog.
    if (!m_selectedPath.isEmpty() && m_selectedPath == gMainForm->dlgCommonDialog.FileName)
        OKButton->setFocus();
}

void frmBufferLoad::EnableLoadOptions()
{
    // Only the range-independent options are enabled here; the low and high boxes stay as
    // LoadEntireFile_Click and AutoAddrLoad_Click leave them.
    for (QWidget* w : std::initializer_list<QWidget*>{LoadFileAs, LoadFileAsLabel, BufLoadOptions, LoadEntireFile,
                                                      ClearBuf, AutoAddrLoad, BufAddrLabel, BufAddrLoad})
        w->setEnabled(true);
    m_oDefaultBufferValueCtrl->Enabled(true);
}

void frmBufferLoad::DisableFileRange()
{
    // Disabled boxes still get the whole-file defaults, so CommitDlg parses a full range rather
    // than stale text.
    for (QWidget* w : std::initializer_list<QWidget*>{LowAddrLabel, LowAddrLoad, HighAddrLabel, HighAddrLoad})
        w->setEnabled(false);
    LowAddrLoad->setText(QStringLiteral("0"));
    HighAddrLoad->setText(m_check.Text(-1, hex()));
}

void frmBufferLoad::DisableLoadOptions()
{
    DisableFileRange();
    for (QWidget* w :
         std::initializer_list<QWidget*>{LoadEntireFile, ClearBuf, AutoAddrLoad, BufAddrLabel, BufAddrLoad})
        w->setEnabled(false);
}

void frmBufferLoad::LoadFileAs_Click()
{
    // Everything is enabled first and then narrowed, so switching from a type without a range to
    // one with a range brings the options back.
    EnableLoadOptions();
    const qint32 code = SelectedFileType();
    if (Ask([&] { return engine().FileTypeTakesRange(code); }, false)) {
        LoadEntireFile_Click();
    } else {
        // A type that takes no range always loads the whole file; checking the box here also runs
        // LoadEntireFile_Click through its signal.
        LoadEntireFile->setChecked(true);
        DisableLoadOptions();
    }
    frmBufferCmd::UpdateAddrSizeControls(engine(), LoadFileAs, AddrSizeLabel, ByteAddrSize, WordAddrSize);
    // For a type whose fill value is locked, the list is rebuilt and disabled, so its value cannot
    // be changed.
    if (bufferrules::LocksFillValue(code)) {
        m_oDefaultBufferValueCtrl->InitDefaultBufValList();
        m_oDefaultBufferValueCtrl->Enabled(false);
    }
}

void frmBufferLoad::LoadEntireFile_Click()
{
    if (LoadEntireFile->isChecked()) {
        // Unchecking AutoAddrLoad runs AutoAddrLoad_Click, which re-enables the low and high
        // boxes; DisableFileRange comes after it so they end disabled.
        AutoAddrLoad->setChecked(false);
        DisableFileRange();
        BufAddrLoad->setText(QStringLiteral("0"));
        BufAddrLoad->setEnabled(false);
        BufAddrLabel->setEnabled(false);
    } else {
        // Without the whole-file option, the low and high boxes follow the automatic-address box
        // again.
        AutoAddrLoad_Click();
        BufAddrLoad->setEnabled(true);
        BufAddrLabel->setEnabled(true);
    }
}

void frmBufferLoad::AutoAddrLoad_Click()
{
    HighAddrLoad->setEnabled(true);
    HighAddrLabel->setEnabled(true);
    if (AutoAddrLoad->isChecked()) {
        // Unchecking LoadEntireFile re-enters here through LoadEntireFile_Click; AutoAddrLoad is
        // still checked, so the second pass changes nothing.
        LoadEntireFile->setChecked(false);
        // An engine that cannot tell the lowest address leaves the box as it is.
        Try([&] {
            const qint32 lowest = engine().AutoLowestAddress();
            LowAddrLoad->setText(m_check.Text(lowest, hex()));
        });
        LowAddrLabel->setEnabled(false);
        LowAddrLoad->setEnabled(false);
    } else {
        LowAddrLabel->setEnabled(true);
        LowAddrLoad->setEnabled(true);
    }
}

void frmBufferLoad::DecimalButton_Click()
{
    // 10 and 8 are the typed-length bounds passed on to BoundTypedLength for the address boxes in
    // each radix.
    SwitchRadix(10);
}

void frmBufferLoad::HexadecimalButton_Click()
{
    SwitchRadix(8);
}

void frmBufferLoad::SwitchRadix(int typedLength)
{
    // The file size is shown again so its caption follows the new radix, as the fill list does.
    if (!m_selectedPath.isEmpty())
        ShowFileSize();
    m_oDefaultBufferValueCtrl->UpdateDefaultBufValList();
    // Converted first, bounded after: a bound that cut the old text would
    // convert a shorter number.
    ConvertAddressBoxes();
    for (QLineEdit* box : {LowAddrLoad, HighAddrLoad, BufAddrLoad})
        devicedialogs::BoundTypedLength(box, typedLength);
}

void frmBufferLoad::ConvertAddressBoxes()
{
    // hex() already reports the new radix, so a switch to decimal reads hex text: a box holding
    // "1F" becomes "&H1F", which gives 31.
    if (!hex()) {
        const qint32 low = HexTextToLong(QStringLiteral("&H") + LowAddrLoad->text());
        const qint32 high = HexTextToLong(QStringLiteral("&H") + HighAddrLoad->text());
        const qint32 buffer = HexTextToLong(QStringLiteral("&H") + BufAddrLoad->text());
        LowAddrLoad->setText(m_check.Text(low, false));
        HighAddrLoad->setText(m_check.Text(high, false));
        BufAddrLoad->setText(QString::number(buffer));
        return;
    }
    // On a switch to hex the boxes hold decimal text; if a box does not read as an address,
    // ReadAddress falls back on its last value.
    const qint32 low = m_check.ReadAddress(LowAddrLoad->text(), false, m_lastLow);
    const qint32 high = m_check.ReadAddress(HighAddrLoad->text(), false, m_lastHigh);
    const qint32 buffer = qint32(BufAddrLoad->text().toLongLong());
    LowAddrLoad->setText(bufferrules::HexDigits(low));
    HighAddrLoad->setText(bufferrules::HexDigits(high));
    BufAddrLoad->setText(bufferrules::HexDigits(buffer));
}

void frmBufferLoad::AddressChanged(QLineEdit* box, qint32& last)
{
    const QString text = box->text();
    // Validate gets the box's last value by reference and hands back the text to show; only a
    // changed text is written back.
    m_check.Validate(text, last, hex(), [&](const QString& shown) {
        if (shown != text)
            box->setText(shown); // runs the check once more, on valid text
    });
}

void frmBufferLoad::oUpdateFileInfo_Click()
{
    // The name the operator typed is the one to take.
    if (!UpdateDialogSettings(oFileNameText->text()))
        Ui().MsgBox(QStringLiteral("You must specify a valid file!"), vb::vbOKOnly | vb::vbCritical,
                    QStringLiteral("File Name Error"));
    // The button is disabled even after a failed name, and is enabled again by the next keystroke.
    oUpdateFileInfo->setEnabled(false);
}

bool frmBufferLoad::eventFilter(QObject* watched, QEvent* event)
{
    // With gbChiseloEdition, leaving the name box with an unconfirmed name applies it as Update
    // File Info would.
    if (watched == oFileNameText && event->type() == QEvent::FocusOut && gbChiseloEdition
        && oUpdateFileInfo->isEnabled())
        oUpdateFileInfo_Click();
    return QDialog::eventFilter(watched, event);
}

void frmBufferLoad::OKButton_Click()
{
    CommitDlg(SelectedFileType());
}

void frmBufferLoad::CancelButton_Click()
{
    // Puts back the fill byte saved in Form_Load, in case the fill control changed the engine's
    // value while the dialog was open.
    Try([&] { engine().DefaultBufferByte(m_keptFill); });
    QDialog::reject();
}

void frmBufferLoad::reject()
{
    // Escape and closing the window reach reject, so they restore the fill byte as Cancel does.
    CancelButton_Click();
}

bool frmBufferLoad::CommitDlg(qint32 typeCode)
{
    frmProgram& window = *gMainForm->frmP;
    ProgrammerClass& d = data();
    // The path is checked again at commit time, since the file may have gone since it was chosen.
    if (m_selectedPath.isEmpty() || !QFileInfo(m_selectedPath).isFile()) {
        // A name that stands for a FIFO, a folder or a device is told with
        // its kind, after the usual words.
        const auto kindOf = [](const QString& path) {
            return path.isEmpty() ? QString() : regularfile::RefusalOf(path);
        };
        // The status line names the command-line data file (empty when the
        // command line named none), never a name left in the shared browser.
        const QString named = GetCmdLineDataFile();
        const QString chosen = m_selectedPath.isEmpty() ? named : m_selectedPath;
        const QString kind = kindOf(chosen);
        AppMsgBox(kind.isEmpty() ? kNoFileText
                                 : kNoFileText + QStringLiteral("\r\n") + chosen + QStringLiteral(": ") + kind,
                  vb::vbCritical, QStringLiteral("File Name Error"));
        const QString namedKind = kindOf(named);
        window.AddStatusTextLine(QStringLiteral("Error accessing the file ") + named
                                 + (namedKind.isEmpty() ? QString() : QStringLiteral(": ") + namedKind));
        return false;
    }
    // A name typed but not yet confirmed is applied before the addresses are read.
    if (gbChiseloEdition && oUpdateFileInfo->isEnabled())
        UpdateDialogSettings(oFileNameText->text());

    const bool hexText = hex();
    // Each parse falls back on the previous parsed value, which Form_Load resets to zero.
    m_parsedLow = m_check.ReadAddress(LowAddrLoad->text(), hexText, m_parsedLow);
    m_parsedHigh = m_check.ReadAddress(HighAddrLoad->text(), hexText, m_parsedHigh);
    m_parsedBuffer = m_check.ReadBufferAddress(BufAddrLoad->text(), hexText, m_parsedBuffer);
    const bool accepted = !m_check.RefusesRange(m_parsedLow, m_parsedHigh, AutoAddrLoad->isChecked());
    const qint32 listed = SelectedFileType();
    // The stored range is written only for a type that takes a range; with other types the earlier
    // saved values are kept.
    if (accepted && Ask([&] { return engine().FileTypeTakesRange(listed); }, false)) {
        d.lngLowAddrLoad = m_parsedLow;
        d.lngHighAddrLoad = m_parsedHigh;
        d.lngBufLoadAddr = m_parsedBuffer;
        if (AutoAddrLoad->isChecked()) {
            Try([this] { engine().AutoAddressLoad(true); });
            qint32 a = 0;
            qint32 b = 0;
            Try([&] { engine().GetAutoAddressRange(a, b); });
            d.blnAutoLowAddr = true;
        } else {
            Try([this] { engine().AutoAddressLoad(false); });
            d.blnAutoLowAddr = false;
        }
        d.blnClearLoad = ClearBuf->isChecked();
        d.blnLoadEntireFile = LoadEntireFile->isChecked();
    }
    if (accepted) {
        // The dialog is accepted before the record is written; the remaining steps run with it
        // already hidden.
        accept(); // hidden; the creator unloads it
        const qint32 radix = hexText ? 1 : 0;
        Try([&] { engine().DisplayRadix(radix); });
        d.udtRadix = radix;
        const bufferrules::FileLocation location = bufferrules::SplitPath(m_selectedPath);
        d.strFileDrive = location.drive;
        d.strFileName = location.name;
        d.strDisplayedFileName = location.name;
        d.strFilePath = location.folder;
        window.bBufferDirty = false;
        window.bOK = true;
        // An automatic type code is replaced by the listed type the dialog detected, so frmProgram
        // always gets a concrete type.
        window.FileType = typeCode == FileTypes::FT_AUTO ? listed : typeCode;
        d.blnBufferEmpty = false;
        d.blnFileLoaded = true;
    }
    // Word addressing and the fill byte go to the engine whether or not the range was accepted.
    const bool word = WordAddrSize->isChecked();
    Try([&] { engine().WordAddressing(word); });
    const qint32 fill = m_oDefaultBufferValueCtrl->CurrentValue();
    Try([&] { engine().DefaultBufferByte(fill); });
    // A refused range loads nothing: the caller hears so.
    return accepted;
}
