/*
 * A dialog over the engine's data buffer. It shows the pattern's file, date, size, type and
 * checksum, and lets the operator choose the checksum type and method, the display radix and the
 * fill value. It also opens, saves, edits and clears the buffer. Choices are written to the engine
 * at once so the checksum and the operation window redraw. The radix becomes the job's only
 * through CommitDisplayRadix, and Cancel restores the checksum settings kept at the first load.
 * ExecuteBufferCommand runs the same actions without the operator and always ends by committing as
 * OK does.
 */
#include "frmBufferCmd.h"

#include "mainwindow/Station.h"

#include "BufferRules.h"
#include "DefaultBufferValue.h"
#include "frmBufferLoad.h"
#include "frmBufferSave.h"

#include "device/DeviceDialogs.h"
#include "engine/EngineCodes.h"
#include "engine/QXPgmrControl.h"
#include "mainwindow/frmMain.h"
#include "operation/CBufferSource.h"
#include "operation/frmProgram.h"
#include "platform/EngineCall.h"
#include "platform/UiService.h"
#include "settings/ProgrammerClass.h"
#include "shell/CommandLine.h"
#include "shell/ShellUtilities.h"
#include "shell/StartUp.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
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

frmBufferCmd::frmBufferCmd(Station& station, QWidget* parent)
    : QDialog(parent),
      m_station(station)
{
    setObjectName(QStringLiteral("frmBufferCmd"));
    setWindowTitle(QStringLiteral("Data Pattern"));

    Frame1 = new QGroupBox(QStringLiteral("Checksum"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    TypeLabel = devicedialogs::Caption(Frame1, "TypeLabel", QStringLiteral("Type:"));
    CSumType = new QComboBox(Frame1);
    CSumType->setObjectName(QStringLiteral("CSumType"));
    CSumType->setToolTip(QStringLiteral("Select the Check Sum Mode"));
    MethodLabel = devicedialogs::Caption(Frame1, "MethodLabel", QStringLiteral("Method:"));
    CSumMethod = new QComboBox(Frame1);
    CSumMethod->setObjectName(QStringLiteral("CSumMethod"));
    CSumMethod->setToolTip(QStringLiteral("Select the Check Sum Method"));
    auto* checksumLayout = new QHBoxLayout(Frame1);
    checksumLayout->addWidget(TypeLabel);
    checksumLayout->addWidget(CSumType);
    checksumLayout->addWidget(MethodLabel);
    checksumLayout->addWidget(CSumMethod);

    CurrentBufContents = new QGroupBox(QStringLiteral("Current Buffer Contents"), this);
    CurrentBufContents->setObjectName(QStringLiteral("CurrentBufContents"));
    Label1 = devicedialogs::Caption(CurrentBufContents, "Label1", QStringLiteral("Pattern:"));
    FileNameText = new QLineEdit(CurrentBufContents);
    FileNameText->setObjectName(QStringLiteral("FileNameText"));
    FileNameText->setToolTip(QStringLiteral("File Name Text"));
    FileNameText->setReadOnly(true);
    Label2 = devicedialogs::Caption(CurrentBufContents, "Label2", QStringLiteral("Date:"));
    DateText = devicedialogs::Caption(CurrentBufContents, "DateText", QString(),
                                      QStringLiteral("Current File Modified by Date"));
    Label3 = devicedialogs::Caption(CurrentBufContents, "Label3", QStringLiteral("Size:"));
    SizeText = devicedialogs::Caption(CurrentBufContents, "SizeText", QString(), QStringLiteral("Current Buffer Size"));
    Label4 = devicedialogs::Caption(CurrentBufContents, "Label4", QStringLiteral("Type:"));
    TypeText = devicedialogs::Caption(CurrentBufContents, "TypeText", QString(), QStringLiteral("Current Buffer Type"));
    CSUMLabel = devicedialogs::Caption(CurrentBufContents, "CSUMLabel", QStringLiteral("CSUM:"));
    CheckSumText =
        devicedialogs::Caption(CurrentBufContents, "CheckSumText", QString(), QStringLiteral("Current Check Sum"));
    auto* fields = new QGridLayout(CurrentBufContents);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(FileNameText, 0, 1, 1, 3);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(DateText, 1, 1);
    fields->addWidget(Label3, 1, 2);
    fields->addWidget(SizeText, 1, 3);
    fields->addWidget(Label4, 2, 0);
    fields->addWidget(TypeText, 2, 1);
    fields->addWidget(CSUMLabel, 2, 2);
    fields->addWidget(CheckSumText, 2, 3);

    // RadixFrame creates the two radio buttons through its arguments, so they can be named and
    // labelled only after it returns.
    DisplayFmt = devicedialogs::RadixFrame(this, DecimalButton, HexadecimalButton);
    DecimalButton->setObjectName(QStringLiteral("DecimalButton"));
    DecimalButton->setText(QStringLiteral("Decimal"));
    HexadecimalButton->setObjectName(QStringLiteral("HexadecimalButton"));
    HexadecimalButton->setText(QStringLiteral("Hexadecimal"));

    m_oDefaultBufferValueCtrl = new DefaultBufferValue(engine(), this);

    Edit = devicedialogs::Button(this, "Edit", QStringLiteral("&Edit..."));
    Clear = devicedialogs::Button(this, "Clear", QStringLiteral("C&lear"));
    Save = devicedialogs::Button(this, "Save", QStringLiteral("&Save..."));
    Open = devicedialogs::Button(this, "Open", QStringLiteral("O&pen..."));
    OKButton = devicedialogs::Button(this, "OKButton", QStringLiteral("&OK"));
    CancelButton = devicedialogs::Button(this, "CancelButton", QStringLiteral("&Cancel"));
    // Enter presses OK.
    OKButton->setDefault(true);

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {Open, Save, Edit, Clear})
        commands->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CurrentBufContents);
    layout->addWidget(Frame1);
    layout->addWidget(DisplayFmt);
    layout->addWidget(m_oDefaultBufferValueCtrl);
    layout->addLayout(commands);
    layout->addLayout(devicedialogs::ButtonRow(OKButton, CancelButton));

    connect(OKButton, &QPushButton::clicked, this, &frmBufferCmd::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmBufferCmd::CancelButton_Click);
    connect(Open, &QPushButton::clicked, this, &frmBufferCmd::Open_Click);
    connect(Save, &QPushButton::clicked, this, &frmBufferCmd::Save_Click);
    connect(Edit, &QPushButton::clicked, this, &frmBufferCmd::Edit_Click);
    connect(Clear, &QPushButton::clicked, this, &frmBufferCmd::Clear_Click);
    // activated fires only on the operator's choice, not on setCurrentIndex, so
    // FillChecksumTypeList calls CSumType_Click itself.
    connect(CSumMethod, &QComboBox::activated, this, [this] { CSumMethod_Click(); });
    connect(CSumType, &QComboBox::activated, this, [this] { CSumType_Click(); });
    // toggled fires for both buttons on each change; only the one turning on acts.
    connect(DecimalButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            DecimalButton_Click();
    });
    connect(HexadecimalButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            HexadecimalButton_Click();
    });
}

frmBufferCmd::~frmBufferCmd() = default;

QXPgmrControl& frmBufferCmd::engine() const
{
    return m_station.QXProgrammer;
}
frmProgram& frmBufferCmd::operationWindow()
{
    return *gMainForm->frmP;
}
ProgrammerClass& frmBufferCmd::data() const
{
    return m_station.pgmrData();
}

void frmBufferCmd::Form_Load()
{
    // The setup runs once per dialog, on the first show. Later shows only call Init.
    if (m_loaded)
        return;
    m_loaded = true;
    m_oDefaultBufferValueCtrl->SetDecimalButton(DecimalButton);
    // The checksum settings the engine had before this dialog first showed, which Cancel restores.
    // Each is 0 when the engine fails.
    m_keptChecksumType = Ask([this] { return engine().ChecksumType(); }, qint32(0));
    m_keptChecksumMethod = Ask([this] { return engine().ChecksumMethod(); }, qint32(0));
    m_inRefresh = false;
    ShowEngineRadix();
    m_oDefaultBufferValueCtrl->InitDefaultBufValList();
    FillChecksumMethodList();
    FillChecksumTypeList();
    Init();
    // A data file given on the command line is loaded and committed at once, as if the operator
    // had pressed Open and then OK.
    if (!GetCmdLineDataFile().isEmpty()) {
        Init();
        Open_Click();
        OKButton_Click();
    }
}

void frmBufferCmd::showEvent(QShowEvent* event)
{
    Form_Load();
    // The details are redrawn on every show, not only the first.
    Init();
    QDialog::showEvent(event);
}

void frmBufferCmd::FillChecksumMethodList()
{
    CSumMethod->clear();
    CSumMethod->addItems({QStringLiteral("8  Bits"), QStringLiteral("16 Bits")});
    // The list's index is the engine's method value, and CSumMethod_Click writes the index back.
    CSumMethod->setCurrentIndex(Ask([this] { return engine().ChecksumMethod(); }, qint32(0)));
}

void frmBufferCmd::FillChecksumTypeList()
{
    CSumType->clear();
    CSumType->addItems({QStringLiteral("Buffer"), QStringLiteral("Device"), QStringLiteral("Compatibility")});
    // A device without its own checksum gets the type fixed at index 1 and the box disabled.
    // Otherwise the engine's current type is shown.
    if (Ask([this] { return engine().DeviceSupportsDeviceChecksum(); }, false)) {
        CSumType->setCurrentIndex(Ask([this] { return engine().ChecksumType(); }, qint32(0)));
    } else {
        CSumType->setCurrentIndex(1);
        CSumType->setEnabled(false);
    }
    CSumType_Click(); // selecting a position writes it to the engine
}

void frmBufferCmd::ShowEngineRadix()
{
    // Radix 1 is hexadecimal and anything else decimal, the same values CommitDisplayRadix writes.
    devicedialogs::SelectRadix(DecimalButton, HexadecimalButton,
                               Ask([this] { return engine().DisplayRadix(); }, qint32(0)) == 1);
}

void frmBufferCmd::Init()
{
    InitFileInfo();
    ApplyRadixToOperationWindow();
}

void frmBufferCmd::ShowChecksum(bool shown)
{
    CheckSumText->setVisible(shown);
    CSUMLabel->setVisible(shown);
    CSumMethod->setEnabled(shown);
    // The type box is switched only for a device with its own checksum. Otherwise it stays
    // disabled, as FillChecksumTypeList left it.
    if (Ask([this] { return engine().DeviceSupportsDeviceChecksum(); }, false))
        CSumType->setEnabled(shown);
}

void frmBufferCmd::InitFileInfo()
{
    // A loaded file shows its own details. Otherwise the buffer is described by its source, as the
    // operation window records it.
    if (data().blnFileLoaded) {
        RefreshFileInfo();
        return;
    }
    FileNameText->clear();
    SizeText->clear();
    TypeText->clear();
    DateText->clear();
    CheckSumText->clear();
    ShowChecksum(false);
    const qint32 size = Ask([this] { return engine().BufferSize(); }, qint32(0));
    // An empty buffer, or an engine that fails to give a size, leaves Save off.
    if (size < 1) {
        Save->setEnabled(false);
    } else {
        // A buffer read from the device: its size in the radix the window
        // shows beside it.
        ShowSize();
        CheckSumText->setText(Ask([this] { return engine().ChecksumText(); }, QString()));
        FileNameText->setText(operationWindow().BufferTypeGetName());
        ShowChecksum(true);
        DateText->setText(operationWindow().BufferTypeGetDate());
        Save->setEnabled(true);
    }
    DisableBufferButtonActionsForVexal();
    // Any pass through here without a loaded file clears the operation window's changed mark,
    // including for a buffer read from the device.
    operationWindow().bBufferDirty = false;
}

void frmBufferCmd::ShowSize()
{
    const qint32 size = Ask([this] { return engine().BufferSize(); }, qint32(0));
    // The size text follows the radix button shown here, not the engine's radix.
    SizeText->setText(bufferrules::SizeText(size, !DecimalButton->isChecked(),
                                            Ask([this] { return engine().SizeInFuses(); }, false)));
}

void frmBufferCmd::RefreshFileInfo()
{
    // m_inRefresh stops a nested call while a refresh runs. Form_Load resets it to false.
    if (m_inRefresh)
        return;
    m_inRefresh = true;
    frmProgram& window = operationWindow();
    ProgrammerClass& d = data();
    const QString path = d.FullDataBufferPath();
    const qint32 size = Ask([this] { return engine().BufferSize(); }, qint32(0));
    // A buffer without a file name did not come from a file, whatever the
    // flags say: it shows the buffer's source, never a folder as a file.
    const bool fromFile = window.BufferTypeGetType() == CBufferSource::TypeFile && !d.strFileName.isEmpty();
    // A changed buffer, or one with no file name, is described from its source. A changed buffer
    // that came from a file shows its path with a trailing '*'; any other buffer shows the
    // source's name.
    if (window.bBufferDirty || d.strFileName.isEmpty()) {
        if (window.bBufferDirty && fromFile)
            SetCompactPathText(FileNameText, this, path + QLatin1Char('*'));
        else
            FileNameText->setText(window.BufferTypeGetName());
        // An empty buffer shows no date.
        DateText->setText(size != 0 ? window.BufferTypeGetDate() : QString());
        TypeText->clear();
    } else {
        SetCompactPathText(FileNameText, this, path);
        // A loaded file left unchanged shows its own date and type from the engine. The operation
        // window then records the file as the buffer's source.
        const QDateTime date = Ask([&] { return engine().GetFileDate(path, false); }, QDateTime());
        DateText->setText(CBufferSource::GeneralDate(date));
        qint32 code = Ask([this] { return engine().DataFileTypeCode(); }, qint32(0));
        TypeText->setText(Ask([&] { return engine().FileTypeNameAt(code); }, QString()));
        window.BufferType(d.strFileName, date, CBufferSource::LoadedFromFile);
    }
    ShowSize();
    CheckSumText->setText(Ask([this] { return engine().ChecksumText(); }, QString()));
    ShowChecksum(true);
    DisableBufferButtonActionsForVexal();
    Save->setEnabled(true);
    m_inRefresh = false;
    // The fill value is locked only for a loaded file whose type code bufferrules says fixes it.
    const bool locked =
        d.blnFileLoaded && bufferrules::LocksFillValue(Ask([this] { return engine().DataFileTypeCode(); }, qint32(0)));
    m_oDefaultBufferValueCtrl->Enabled(!locked);
}

void frmBufferCmd::UpdateAddrSizeControls(QXPgmrControl& engine, QComboBox* fileTypes, QLabel* label,
                                          QRadioButton* byteOption, QRadioButton* wordOption)
{
    // The type code is the item's data when it has some, and otherwise its position in the list.
    const QVariant entry = fileTypes->currentData();
    const qint32 code = entry.isValid() ? entry.toInt() : fileTypes->currentIndex();
    const bool offered = bufferrules::TakesAddressSize(code);
    label->setEnabled(offered);
    byteOption->setEnabled(offered);
    wordOption->setEnabled(offered);
    // Both options may be cleared only outside their exclusive group.
    byteOption->setAutoExclusive(false);
    wordOption->setAutoExclusive(false);
    // The option shown follows the engine's addressing. A type without an address size shows
    // neither option chosen.
    if (offered) {
        const bool word = Ask([&] { return engine.WordAddressing(); }, false);
        wordOption->setChecked(word);
        byteOption->setChecked(!word);
    } else {
        byteOption->setChecked(false);
        wordOption->setChecked(false);
    }
    // Exclusivity comes back afterwards, so the operator's clicks keep exactly one choice.
    byteOption->setAutoExclusive(true);
    wordOption->setAutoExclusive(true);
}

void frmBufferCmd::UpdateFileMenu(const QString& path)
{
    // Only a path that names an existing file enters the recent list.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // The list is the operator's shortcut, not part of the job: a settings
    // folder that cannot take it leaves the load (or save) standing whole,
    // and says that the list was not saved.
    try {
        data().UpdateRecentFilesRegistry(path);
    } catch (const AutomationError& error) {
        gMainForm->OperationStatusText(QStringLiteral("The recent files list was not saved: ") + error.Description());
    }
    // The menu is rebuilt even when saving the list failed.
    data().UpdateFileMenuWithRecentFiles();
}

void frmBufferCmd::DisableBufferButtonActionsForVexal()
{
    const bool vexalMode = Ask([this] { return engine().IsVexalMode(); }, false);
    // Edit is off only when the main window's device or file test is true and the engine is not in
    // vexal mode. With vexal mode on, Edit stays enabled whatever the file.
    Edit->setEnabled(!(!vexalMode && gMainForm->IsVexalDeviceOrAfmOrStaplFile()));
}

void frmBufferCmd::DecimalButton_Click()
{
    // The size is redrawn only when there is a buffer or a loaded file. Unlike the hexadecimal
    // case, the checksum text is not asked for again.
    if (Ask([this] { return engine().BufferSize(); }, qint32(0)) != 0 || data().blnFileLoaded)
        ShowSize();
    ApplyRadixToOperationWindow();
    m_oDefaultBufferValueCtrl->UpdateDefaultBufValList();
}

void frmBufferCmd::HexadecimalButton_Click()
{
    if (Ask([this] { return engine().BufferSize(); }, qint32(0)) != 0 || data().blnFileLoaded) {
        ShowSize();
        CheckSumText->setText(Ask([this] { return engine().ChecksumText(); }, QString()));
    }
    ApplyRadixToOperationWindow();
    m_oDefaultBufferValueCtrl->UpdateDefaultBufValList();
}

void frmBufferCmd::ApplyRadixToOperationWindow()
{
    ProgrammerClass& d = data();
    frmProgram& window = operationWindow();
    // The file size kept in the programmer data follows the engine's buffer size on every call.
    d.lngFileSize = Ask([this] { return engine().BufferSize(); }, qint32(0));
    // The operation window is redrawn in the radix shown here; the choice
    // lasts only once committed.
    const qint32 kept = d.udtRadix;
    d.udtRadix = DecimalButton->isChecked() ? 0 : 1;
    Try([&] { window.SetDeviceConfigureOptions(); });
    Try([&] { window.SetDisplayInfo(); });
    Try([&] { window.SetButtonStates(); });
    // The job's radix goes back into the data and the engine after the redraw, so only
    // CommitDisplayRadix changes it for good.
    d.udtRadix = kept;
    Try([&] { engine().DisplayRadix(kept); });
}

void frmBufferCmd::CommitDisplayRadix()
{
    const qint32 radix = HexadecimalButton->isChecked() ? 1 : 0;
    // Writes the chosen radix to both the engine and the job's data. OK, Edit, Save and Load all
    // call it before they act.
    Try([&] { engine().DisplayRadix(radix); });
    data().udtRadix = radix;
}

void frmBufferCmd::CSumMethod_Click()
{
    const qint32 method = CSumMethod->currentIndex();
    Try([&] { engine().ChecksumMethod(method); });
    // The checksum text is asked for again so that it reflects the new method.
    CheckSumText->setText(Ask([this] { return engine().ChecksumText(); }, QString()));
    ApplyRadixToOperationWindow();
}

void frmBufferCmd::CSumType_Click()
{
    const qint32 type = CSumType->currentIndex();
    Try([&] { engine().ChecksumType(type); });
    CheckSumText->setText(Ask([this] { return engine().ChecksumText(); }, QString()));
    ApplyRadixToOperationWindow();
}

void frmBufferCmd::SaveChecksumSettings()
{
    // The job keeps the two lists' positions, which are the engine's values.
    data().udtCSumMethod = CSumMethod->currentIndex();
    data().udtCSumType = CSumType->currentIndex();
}

void frmBufferCmd::OKButton_Click()
{
    operationWindow().bOpen = false;
    CommitDisplayRadix();
    SaveChecksumSettings();
    // Redrawn with the committed radix before the fill value is written and the dialog closes.
    Init();
    const qint32 fill = m_oDefaultBufferValueCtrl->CurrentValue();
    Try([&] { engine().DefaultBufferByte(fill); });
    accept();
}

void frmBufferCmd::CancelButton_Click()
{
    operationWindow().bOpen = false;
    // Restores the checksum settings the engine had at the dialog's first load, not at this show.
    Try([&] { engine().ChecksumType(m_keptChecksumType); });
    Try([&] { engine().ChecksumMethod(m_keptChecksumMethod); });
    // The radix tried here is not kept: the window and the operation window
    // go back to the job's.
    ShowEngineRadix();
    Init();
    QDialog::reject();
}

void frmBufferCmd::reject()
{
    // Closing the window any other way would leave the operation window
    // showing it again and again.
    CancelButton_Click();
}

void frmBufferCmd::Clear_Click()
{
    const qint32 fill = m_oDefaultBufferValueCtrl->CurrentValue();
    Try([&] { engine().DefaultBufferByte(fill); });
    m_oDefaultBufferValueCtrl->Enabled(true);
    if (gMainForm->ClearBuffer()) // True: the engine refused
        return;
    // After a clear, the buffer counts as unchanged and its source as cleared, dated now.
    operationWindow().bBufferDirty = false;
    operationWindow().BufferType(QString(), QDateTime::currentDateTime(), CBufferSource::Cleared);
    InitFileInfo();
    ApplyRadixToOperationWindow();
}

void frmBufferCmd::Edit_Click()
{
    CommitDisplayRadix();
    const qint32 fill = m_oDefaultBufferValueCtrl->CurrentValue();
    Try([&] { engine().DefaultBufferByte(fill); });
    // The editor tells nothing of what it did: the buffer's size and
    // checksum before and after say whether the operator changed it.
    const auto content = [this] {
        return std::pair(Ask([this] { return engine().ChecksumText(); }, QString()),
                         Ask([this] { return engine().BufferSize(); }, qint32(0)));
    };
    const auto before = content();
    gMainForm->ViewBuffer_Click();
    frmProgram& window = operationWindow();
    ProgrammerClass& d = data();
    // A difference in either the checksum text or the size counts as a change. An edit that leaves
    // both the same is not seen.
    if (content() != before) {
        Save->setEnabled(true);
        Try([this] { engine().BufferEditFlag(qint32(258)); });
        window.bBufferDirty = true;
        window.BufferType(QStringLiteral("User Input"), QDateTime::currentDateTime(), CBufferSource::EditedByOperator);
        // With no file loaded, the old file name is dropped so that RefreshFileInfo shows the
        // source instead of a path.
        if (!d.blnFileLoaded)
            d.strFileName.clear();
        RefreshFileInfo();
        DateText->setText(window.BufferTypeGetDate());
        d.blnBufferEmpty = false;
        // Marked loaded only after the refresh, so later refreshes and the fill lock treat the
        // edited buffer as a loaded pattern.
        d.blnFileLoaded = true;
    }
    // The job's radix is written back to the engine after the editor, then shown here and in the
    // operation window.
    Try([&] { engine().DisplayRadix(d.udtRadix); });
    ShowEngineRadix();
    ApplyRadixToOperationWindow();
}

void frmBufferCmd::Save_Click()
{
    SaveDataPattern(0);
}

void frmBufferCmd::Open_Click()
{
    LoadDataPattern(0, QString(), FileTypes::FT_AUTO);
}

void frmBufferCmd::SaveDataPattern(qint16 mode)
{
    CommitDisplayRadix();
    {
        // The save dialog lives in its own block, so it is destroyed before the buffer details are
        // read back below.
        frmBufferSave dialog(m_station, nullptr);
        const qint32 fill = m_oDefaultBufferValueCtrl->CurrentValue();
        Try([&] { engine().DefaultBufferByte(fill); });
        // Mode 0 lets the operator choose in the modal dialog. Modes 2 and 3, from
        // ExecuteBufferCommand, save straight through Save(mode).
        if (mode == 0)
            Ui().ShowModal(&dialog);
        else
            dialog.Save(mode);
    }
    RefreshFileInfo();
    ShowEngineRadix();
    ApplyRadixToOperationWindow();
    // The saved file's path joins the recent files if that file exists.
    UpdateFileMenu(data().FullDataBufferPath());
}

bool frmBufferCmd::LoadDataPattern(qint32 command, const QString& fileName, qint32 fileType)
{
    bool result = false;
    CommitDisplayRadix();
    const qint32 fill = m_oDefaultBufferValueCtrl->CurrentValue();
    Try([&] { engine().DefaultBufferByte(fill); });
    // This dialog hides while the load dialog runs, and the load dialog's parent is the main
    // window.
    hide();
    frmBufferLoad dialog(m_station, gMainForm);
    QString kept;
    // A command-line file takes precedence over any command or name given.
    if (!GetCmdLineDataFile().isEmpty()) {
        dialog.Form_Load(); // takes the command-line file and confirms it itself
        result = true;
    } else if (command == 1 || command == 6) {
        bool browse = true;
        dialog.SetBrowseForDataPattern(browse);
        dialog.Form_Load();
        dialog.BrowseForDataPattern(fileName, command);
        if (command == 1 && !gMainForm->dlgCommonDialog.FileName.isEmpty()) {
            Ui().ShowModal(&dialog);
            // Only a confirmed file counts as loaded; a cancelled dialog
            // loads nothing.
            result = operationWindow().bOK;
        } else if (command == 6) {
            result = dialog.CommitDlg(fileType);
        }
    } else {
        dialog.Form_Load();
        Ui().ShowModal(&dialog);
        result = true;
    }
    // The size shown is taken from the load dialog.
    SizeText->setText(dialog.SizeText->text());
    kept = dialog.SelectedFile();
    m_oDefaultBufferValueCtrl->InitDefaultBufValList();
    // A load that leaves no file loaded answers false, even a command-line or modal load counted
    // true above.
    if (data().blnFileLoaded) {
        RefreshFileInfo();
        // The file the load dialog selected joins the recent files.
        UpdateFileMenu(kept);
    } else {
        result = false;
    }
    ShowEngineRadix();
    return result;
}

bool frmBufferCmd::ExecuteBufferCommand(qint32 command, const QString& fileName, qint32 fileType)
{
    bool result = false;
    // Redraws first, so every action starts from the buffer as it stands.
    Init();
    switch (command) {
    // Command 1 always lets the type be detected; only 6 uses the caller's fileType.
    case 1: result = LoadDataPattern(1, fileName, FileTypes::FT_AUTO); break;
    case 2:
    case 3:
        // The save mode passes through, and the save is answered as done whatever the dialog did.
        SaveDataPattern(qint16(command));
        result = true;
        break;
    case 4:
        Edit_Click();
        result = true;
        break;
    case 5:
        Clear_Click();
        result = true;
        break;
    case 6: result = LoadDataPattern(6, fileName, fileType); break;
    // An unknown command does nothing, but it still commits below and answers false.
    default: break;
    }
    // Every command ends as OK does: radix and checksum committed, fill value written, dialog
    // accepted.
    OKButton_Click();
    return result;
}
