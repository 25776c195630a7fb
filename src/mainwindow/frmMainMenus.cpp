// The main window's menu bar and quantity box: the menu tree, the rules that
// show and enable its items, and the commands behind them.

#include "frmMain.h"

#include "BlackBoxLog.h"
#include "HelpTopic.h"
#include "QuantityRule.h"
#include "device/frmDeviceConfigure.h"
#include "operation/OperationLists.h"
#include "operation/frmProgram.h"
#include "platform/AppInfo.h"
#include "platform/AutomationError.h"
#include "platform/EngineCall.h"
#include "platform/UiService.h"
#include "records/SerializationFrm.h"
#include "settings/ProgrammerClass.h"
#include "settings/SettingsStore.h"
#include "settings/frmConfigure.h"
#include "shell/ComponentRegistration.h"
#include "shell/StartUp.h"
#include "shell/frmAbout.h"
#include "shell/frmTechSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>
#include <QUrl>

namespace {
using enginecall::Ask;
using enginecall::Try;

// One row of the menu tree, in the order the items appear. A row without a
// handler is either a heading or separator, or an item that other parts of
// the station wire by its object name (job files, locked jobs).
enum class Kind { Menu, Item, Separator, RecentFiles, Tasks };
// One row per menu entry. The pointer-to-member fields let a single loop create each Qt object and
// store it straight into the frmMain member the row names.
struct MenuRow
{
    Kind kind;
    const char* name;
    const char* caption;
    const char* shortcut;
    // Set only on Menu rows. The loop writes the new QMenu through it, for example into mnuFile.
    QMenu* frmMain::*menu;
    // Set on Item and Separator rows, which both become QActions. It is null for Menu, RecentFiles
    // and Tasks rows.
    QAction* frmMain::*action;
    // Null for rows that get no triggered connection in CreateMenusAndQuantityBox, such as
    // headings, separators and the Sealbook items.
    void (frmMain::*handler)();
    // Read only for Separator rows. mnuSKSep and mnuJobBar3 start invisible; the RecentFiles row
    // hides its entries by itself whatever this says.
    bool hidden;
};

// clang-format off
#define MENU(member, caption) {Kind::Menu, #member, caption, "", &frmMain::member, nullptr, nullptr, false}
// The member name is stringized into the row's object name, so ITEM(mnuFileExit, ...) yields an
// action whose objectName is "mnuFileExit".
#define ITEM(member, caption, shortcut, handler) \
    {Kind::Item, #member, caption, shortcut, nullptr, &frmMain::member, handler, false}
#define BAR(member, hidden) {Kind::Separator, #member, "-", "", nullptr, &frmMain::member, nullptr, hidden}
// clang-format on

const MenuRow kMenuTree[] = {
    MENU(mnuFile, "&File"),
    ITEM(mnuFileConfigure, "&Configure...", "Ctrl+N", &frmMain::mnuFileConfigure_Click),
    BAR(mnuFileBar3, false),
    ITEM(OpenDataPattern, "&Open Data Pattern...", "Ctrl+O", &frmMain::OpenDataPattern_Click),
    ITEM(SaveDataPattern, "&Save Data Pattern", "", &frmMain::SaveDataPattern_Click),
    ITEM(SaveDataPatternAs, "S&ave Data Pattern As...", "", &frmMain::SaveDataPatternAs_Click),
    ITEM(EditDataPattern, "&Edit Data Pattern...", "Ctrl+E", &frmMain::EditDataPattern_Click),
    ITEM(DataPatternOptions, "&Data Pattern Options...", "", &frmMain::DataPatternOptions_Click),
    ITEM(ClearDataPattern, "C&lear Data Pattern", "", &frmMain::ClearDataPattern_Click),
    {Kind::RecentFiles, "mnuRecentFile", "", "", nullptr, nullptr, nullptr, true},
    BAR(mnuFileBar2, false),
    ITEM(mnuFileExit, "E&xit", "", &frmMain::mnuFileExit_Click),

    MENU(mnuDevice, "&Device"),
    ITEM(mnuSelectDevice, "Select &Device...", "Ctrl+D", &frmMain::mnuSelectDevice_Click),
    BAR(mnuDeviceBar1, false),
    ITEM(mnuDeviceInfo, "Device &Info...", "", &frmMain::mnuDeviceInfo_Click),
    ITEM(mnuSocketModuleInfo, "Socket &Module Info...", "", &frmMain::mnuSocketModuleInfo_Click),
    BAR(mnuDeviceBar2, false),
    ITEM(mnuDeviceRange, "&Range...", "", &frmMain::mnuDeviceRange_Click),
    ITEM(mnuDeviceByteOrder, "&Byte Order...", "", &frmMain::mnuDeviceByteOrder_Click),
    ITEM(mnuDeviceSetsAndBanks, "&Sets && Banks...", "", &frmMain::mnuDeviceSetsAndBanks_Click),
    ITEM(mnuDeviceTestVectors, "Test &Vectors...", "", &frmMain::mnuDeviceTestVectors_Click),
    ITEM(mnuDeviceBufferOffset, "Buffer &Offset...", "", &frmMain::mnuDeviceBufferOffset_Click),
    ITEM(mnuDeviceNandOptions, "&NAND Options...", "", &frmMain::mnuDeviceNandOptions_Click),
    BAR(mnuDeviceBar3, false),

    MENU(mnuTools, "&Tools"),
    ITEM(mnuSelftest, "Programmer Dia&gnostics", "", &frmMain::mnuSelftest_Click),
    ITEM(mnuDefaultConfigure, "Set &Default Configuration", "", &frmMain::mnuDefaultConfigure_Click),
    ITEM(mnuToolsOptions, "&Options...", "", &frmMain::mnuToolsOptions_Click),
    ITEM(mnuSocketModuleCounter, "&Socket Module Counter...", "", &frmMain::mnuSocketModuleCounter_Click),
    ITEM(Serialization, "Se&rialization...", "", &frmMain::Serialization_Click),
    ITEM(mnuPowerSupply, "&Power Supply...", "", &frmMain::mnuPowerSupply_Click),
    ITEM(mnuFlashBIOS, "&Flash BIOS...", "", &frmMain::mnuFlashBIOS_Click),
    ITEM(mnuToolsSiteNumberAssignment, "Site &Number Assignment...", "", &frmMain::mnuToolsSiteNumberAssignment_Click),

    MENU(mnuSealbook, "&Sealbook"),
    ITEM(mnuEnterNewMode, "&Enter", "", nullptr),
    BAR(mnuSKSep1, false),
    ITEM(mnuLoadJob, "&Load Job...", "Ctrl+L", nullptr),
    BAR(mnuJobSep1, false),
    ITEM(mnuSaveJob, "&Save Job", "Ctrl+S", nullptr),
    ITEM(mnuSaveJobAs, "Save Job &As...", "Ctrl+A", nullptr),
    BAR(mnuJobSep2, false),
    ITEM(mnuSealbookConfigure, "Sealbook &Configure...", "", nullptr),
    ITEM(mnuJobChangePassword, "Change Pass&word...", "", nullptr),
    ITEM(mnuViewNote, "View &Note...", "", nullptr),
    BAR(mnuSKSep, true),
    {Kind::Tasks, "mnuTasks", "&Tasks", "", nullptr, nullptr, nullptr, false},
    BAR(mnuJobBar3, true),

    MENU(mnuHelp, "&Help"),
    ITEM(mnuTarvoHelp, "Tarvo &Help...", "F1", &frmMain::mnuTarvoHelp_Click),
    ITEM(mnuTechSupport, "&Tech Support...", "", &frmMain::mnuTechSupport_Click),
    BAR(mnuJobBar4, false),
    ITEM(mnuHelpAbout, "&About Tarvo...", "", &frmMain::mnuHelpAbout_Click),
};
#undef MENU
#undef ITEM
#undef BAR

// Five file slots follow the separator at entry 0, so mnuRecentFile ends up holding six actions.
constexpr int kRecentFileEntries = 5;
// All sixteen task actions are created with the "&Tasks" caption and no handler.
// SetButtonMenuLogic hides every one.
constexpr int kTaskEntries = 16;

// The Device menu's items shown by what the selected device supports.
struct DeviceMenuRule
{
    QAction* frmMain::*item;
    bool (*supports)(QXPgmrControl&);
};
// Each predicate is called inside Ask with a false default in SetDeviceMenuLogic, so an engine
// call that fails hides that item rather than raising.
const DeviceMenuRule kDeviceMenuRules[] = {
    {&frmMain::mnuDeviceSetsAndBanks, [](QXPgmrControl& e) { return bool(e.DeviceSupportsSetsAndBanks()); }},
    {&frmMain::mnuDeviceRange, [](QXPgmrControl& e) { return bool(e.DeviceSupportsRange()); }},
    {&frmMain::mnuDeviceByteOrder, [](QXPgmrControl& e) { return bool(e.DeviceSupportsByteOrder()); }},
    {&frmMain::mnuDeviceTestVectors, [](QXPgmrControl& e) { return bool(e.DeviceSupportsTestVectors()); }},
    {&frmMain::mnuDeviceBufferOffset, [](QXPgmrControl& e) { return bool(e.DeviceSupportsBufferOffset()); }},
    {&frmMain::mnuDeviceNandOptions, [](QXPgmrControl& e) { return bool(e.DeviceSupportsNandOptions()); }},
};

// The data-pattern items, by the operation window's buffer command.
enum BufferCommand : qint32 { kOpen = 1, kSave = 2, kSaveAs = 3, kEdit = 4, kClear = 5 };

// The two device names RunDiagnostics chooses between, by the programmer model.
const QString kVexalDiagnostics = QStringLiteral("Vexal Diagnostics");
const QString kCorvaneDiagnostics = QStringLiteral("Corvane Diagnostics");

// Handler types 1 and 2 count as automatic. For those, configuring forces novice mode off, and the
// default configuration first sends HandlerCommand1001.
bool AutomaticHandler(qint32 handlerType)
{
    return handlerType == 1 || handlerType == 2;
}

// What the serialization window needs from the station.
class MainSerializationHost : public QObject, public SerializationFrm::Host
{
public:
    // The object name by which Of finds an already created host among the main window's direct
    // children.
    static constexpr const char* kName = "serializationHost";
    // Parented to the main window, so Qt deletes it together with the window.
    explicit MainSerializationHost(frmMain* main)
        : QObject(main),
          m_main(main)
    {
        setObjectName(QString::fromLatin1(kName));
    }
    // The main window's host, made when first asked for.
    static MainSerializationHost* Of(frmMain* main)
    {
        // Only direct children are searched, and dynamic_cast confirms the type. Repeated
        // Serialization clicks therefore reuse one host instead of piling up new ones.
        auto* host = dynamic_cast<MainSerializationHost*>(
            main->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
        // A new host is created only when the search finds none; its constructor sets the name
        // that later searches match.
        return host ? host : new MainSerializationHost(main);
    }
    // Clearing the static host on destruction keeps SerializationFrm from holding a pointer to
    // this deleted object.
    ~MainSerializationHost() override { SerializationFrm::SetHost(nullptr); }

    // These forwarders read the station and main window on every call, so the serialization window
    // always sees current values, not a snapshot.
    QXPgmrControl& Engine() override { return m_main->station().QXProgrammer; }
    QString QuantityText() override { return m_main->station().QuantityText(); }
    QString WorkingDirectoryAtLaunch() override { return m_main->sWorkingDirectoryAtLaunch; }
    void AddStatusTextLine(const QString& text) override
    {
        // With no operation window the status line is dropped.
        if (m_main->frmP)
            m_main->frmP->AddStatusTextLine(text);
    }

private:
    // The main window is also the QObject parent, so it outlives this host.
    frmMain* m_main;
};
} // namespace

// --- building ---

void frmMain::CreateMenusAndQuantityBox()
{
    // This is the menu opened by the last Menu row; every later row is added to it. The table must
    // therefore begin with a Menu row, or current is null at the first non-Menu row.
    QMenu* current = nullptr;
    for (const MenuRow& row : kMenuTree) {
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromLatin1(row.caption);
        switch (row.kind) {
        case Kind::Menu:
            current = menuBar()->addMenu(caption);
            current->setObjectName(name);
            this->*row.menu = current;
            break;
        case Kind::Separator: {
            // Separators are QActions, so they fit QAction members and can be hidden like items.
            QAction* bar = current->addSeparator();
            bar->setObjectName(name);
            bar->setVisible(!row.hidden);
            this->*row.action = bar;
            break;
        }
        case Kind::Item: {
            QAction* item = current->addAction(caption);
            item->setObjectName(name);
            // An empty shortcut string means none; only its first character is tested.
            if (*row.shortcut)
                item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            this->*row.action = item;
            // Rows with a null handler are created but left unconnected here.
            if (const auto handler = row.handler)
                connect(item, &QAction::triggered, this,
                        [this, handler, caption] { RunMenuCommand(caption, [&] { (this->*handler)(); }); });
            break;
        }
        case Kind::RecentFiles: {
            // Entry 0 is the separator above the files; the files appear as
            // the recent-file list fills them.
            QAction* bar = current->addSeparator();
            // Object names run mnuRecentFile0 for the separator through mnuRecentFile5.
            bar->setObjectName(name + QLatin1Char('0'));
            mnuRecentFile << bar;
            for (int i = 1; i <= kRecentFileEntries; ++i) {
                // The "RecentFileN" caption is only a placeholder; every entry starts hidden.
                QAction* entry = current->addAction(QStringLiteral("RecentFile%1").arg(i));
                entry->setObjectName(name + QString::number(i));
                // i is captured by value and is 1-based, matching the settings key RecentFile1 and
                // the Index - 1 lookup in mnuRecentFile_Click.
                connect(entry, &QAction::triggered, this, [this, i] {
                    RunMenuCommand(QStringLiteral("Recent file %1").arg(i), [&] { mnuRecentFile_Click(i); });
                });
                mnuRecentFile << entry;
            }
            // The separator is hidden too, so an empty list leaves no stray bar in the File menu.
            for (QAction* a : mnuRecentFile)
                a->setVisible(false);
            break;
        }
        case Kind::Tasks:
            // Object names run mnuTasks0 through mnuTasks15.
            for (int i = 0; i < kTaskEntries; ++i) {
                QAction* task = current->addAction(caption);
                task->setObjectName(name + QString::number(i));
                mnuTasks << task;
            }
            break;
        }
    }
    // The capacity reported excludes the separator: 6 actions - 1 = 5 file slots.
    SetRecentFilesMenu({[this] { return int(mnuRecentFile.size()) - 1; },
                        [this](const QStringList& files) { ShowRecentFiles(files); }});

    auto* toolbar = addToolBar(QStringLiteral("Quantity"));
    toolbar->setObjectName(QStringLiteral("tbQuantity"));
    Label1 = new QLabel(QStringLiteral("Quantity:"), toolbar);
    Label1->setObjectName(QStringLiteral("Label1"));
    toolbar->addWidget(Label1);
    txtNumCopies = new QLineEdit(toolbar);
    txtNumCopies->setObjectName(QStringLiteral("txtNumCopies"));
    txtNumCopies->setMaximumWidth(80);
    txtNumCopies->setToolTip(QStringLiteral("This is the number of times you wish to successfully perform a DEVICE "
                                            "command. The range is between 1 and 65535."));
    toolbar->addWidget(txtNumCopies);
    // Key and other events for the quantity box pass first through frmMain's eventFilter.
    txtNumCopies->installEventFilter(this);
    // What the operator types goes through the station's quantity rule, as
    // what the engine, the handler and automation set does; the box shows
    // the station's quantity, whoever set it.
    connect(txtNumCopies, &QLineEdit::textEdited, this, [this] { txtNumCopies_Change(); });
    // Comparing first skips setText when the box already shows the station's text. That avoids
    // resetting the text and cursor under the operator's typing. The box is the context object, so
    // the connection ends with it.
    connect(&m_station, &Station::QuantityTextChanged, txtNumCopies, [this](const QString& text) {
        if (txtNumCopies->text() != text)
            txtNumCopies->setText(text);
    });
    // A refused quantity sends focus back to the box so the operator can correct it.
    connect(&m_station, &Station::QuantityRefused, txtNumCopies, [this] { txtNumCopies->setFocus(); });
    CreateJobButtons(toolbar);
}

// Runs a command and turns AutomationError or std::exception into a log line plus a critical
// message box. The handlers are tried in that order, and any other exception type passes through
// unchanged.
void frmMain::RunMenuCommand(const QString& what, const std::function<void()>& command)
{
    QString reason;
    try {
        command();
        return;
    } catch (const AutomationError& e) {
        reason = e.Description();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    QString shown = what;
    // Accelerator marks are dropped for the log, so "&Configure..." is written as "Configure...".
    shown.remove(QLatin1Char('&'));
    WriteLogInfo(QStringLiteral("Tarvo Main:  ") + shown + QStringLiteral(" failed: ") + reason, true);
    Ui().MsgBox(reason, vb::vbCritical, QStringLiteral("Error"));
}

// --- menu rules ---

void frmMain::SetButtonMenuLogic()
{
    // Tasks and mnuSKSep are hidden on every call, even when the device and tools rules below are
    // skipped.
    for (QAction* task : mnuTasks)
        task->setVisible(false);
    mnuSKSep->setEnabled(false);
    mnuSKSep->setVisible(false);
    // Without an operation window, or while an operation runs, the Device and Tools items keep
    // their previous visibility and enabled state.
    if (frmP && !pgmrData().blnInAction) {
        SetDeviceMenuLogic();
        SetToolsMenuLogic();
    }
}

void frmMain::SetDeviceMenuLogic()
{
    for (const DeviceMenuRule& rule : kDeviceMenuRules)
        (this->*rule.item)->setVisible(Ask([&] { return rule.supports(QXProgrammer); }, false));
}

void frmMain::SetToolsMenuLogic()
{
    // Site Number Assignment follows whether the programmer is USB, and falls back to false if
    // that engine call fails.
    EnableUnderMode(mnuToolsSiteNumberAssignment, Ask([&] { return bool(QXProgrammer.IsUsbProgrammer()); }, false));
}

// --- File menu ---

void frmMain::mnuFileConfigure_Click()
{
    // The model is read before the dialog so a change made in it can be detected afterwards.
    const qint32 model = QXProgrammer.ProgrammerModelIndex();
    {
        frmConfigure dialog(m_station, this);
        dialog.ShowDialog();
        frmP->RefreshAll();
    }
    if (QXProgrammer.ProgrammerModelIndex() != model) {
        // The device reselected on the new model is part of the model's
        // change, asked as that one change.
        const JobWriteDoor::Asking asking(JobGuard::Asker::Operator, JobWriteDoor::ChangeOf(JobWrite::ProgrammerModel));
        ReselectDeviceAfterModelChange(model);
    }
    ProgrammerClass& data = pgmrData();
    // Automatic handlers force novice mode off before the value is passed to RunOption60.
    if (AutomaticHandler(data.udtHandlerType))
        data.bNoviceMode = false;
    QXProgrammer.RunOption60(data.bNoviceMode);
}

void frmMain::ReselectDeviceAfterModelChange(qint32 previousModel)
{
    const QString name = QXProgrammer.DeviceName();
    // With no device selected there is nothing to reselect or guard.
    if (name == QLatin1String("No Device Selected"))
        return;
    const QString job = pgmrData().strJobName;
    // The job's device on the model now in force: in operator mode the job
    // is the one loaded still, and the title keeps its name.
    const auto keepJobName = [&] {
        if (pgmrData().bStartInOperatorMode && !job.isEmpty()) {
            pgmrData().strJobName = job;
            frmP->UpdateFormCaption(true);
        }
    };
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    // STAPL devices are never reselected by name. They go straight to the guard and, if it allows,
    // to a full reset.
    const bool stapl = name.startsWith(QLatin1String("STAPL"));
    // Short-circuit evaluation means SelectDevice is not called at all for a STAPL device.
    if (!stapl && frmP->SelectDevice(name)) {
        keepJobName();
        frmP->AddStatusTextLine(
            quoted
            + QStringLiteral(" device configuration settings may have been changed.  Please review the settings."));
        frmP->CheckNewComboBoxStringsAgainstOld();
        return;
    }
    // The new model would clear the job's device and data: the job guard
    // asks (operator mode keeps a locked job). Refused, the model the job
    // runs on comes back, with the job's device selected on it again.
    const JobGuard::Verdict verdict =
        m_station.Guard().Ask(JobGuard::Change::ProgrammerModel, JobGuard::Asker::Operator);
    // When refused, both the engine and udtPgmrType are set back to the previous model, so the two
    // agree again before the device is reselected.
    if (verdict != JobGuard::Verdict::Allowed) {
        Try([&] { QXProgrammer.SelectProgrammerModel(previousModel); });
        pgmrData().udtPgmrType = previousModel;
        if (!stapl)
            frmP->SelectDevice(name);
        keepJobName();
        frmP->CheckNewComboBoxStringsAgainstOld();
        SetHandlerStateInfo();
        Ui().MsgBox(QStringLiteral("The programmer model cannot be changed: ") + JobGuard::Reason(verdict),
                    vb::vbCritical, QStringLiteral("Configuration Error"));
        return;
    }
    if (stapl) {
        Ui().MsgBox(
            QStringLiteral("A new programmer model has been selected. As a result it will be necessary for you to"
                           " reload the STAPL file. All existing settings will be cleared."),
            vb::vbExclamation, appinfo::App());
        // For a STAPL device with the change allowed, true resets the settings and clears the
        // buffer.
        ApplyDefaultConfiguration(true);
        return;
    }
    Ui().MsgBox(QStringLiteral("Device ") + quoted + QStringLiteral(" could not be selected for this")
                    + QStringLiteral(" programmer model.") + QStringLiteral("\r\n")
                    + QStringLiteral("All device related settings will be cleared. ")
                    + QStringLiteral("Please select a device."),
                vb::vbExclamation, appinfo::App());
    // A device that cannot be selected on the new model passes false: the buffer and
    // ProgrammerClass defaults are kept, but the other default steps still run.
    ApplyDefaultConfiguration(false);
}

void frmMain::OpenDataPattern_Click()
{
    // An empty path with kOpen lets the operation window ask for a file. mnuRecentFile_Click
    // instead passes a path.
    frmP->ExecuteBufferCommand(kOpen, QString(), -1);
}
void frmMain::SaveDataPattern_Click()
{
    frmP->ExecuteBufferCommand(kSave, QString(), -1);
}
void frmMain::SaveDataPatternAs_Click()
{
    frmP->ExecuteBufferCommand(kSaveAs, QString(), -1);
}
void frmMain::EditDataPattern_Click()
{
    frmP->ExecuteBufferCommand(kEdit, QString(), -1);
}
void frmMain::ClearDataPattern_Click()
{
    frmP->ExecuteBufferCommand(kClear, QString(), -1);
}
void frmMain::DataPatternOptions_Click()
{
    frmP->FileButton_Click();
}

void frmMain::mnuRecentFile_Click(int Index)
{
    const QString app = appinfo::App();
    const QString section = QStringLiteral("Recent Files");
    // An empty RecentFile1 means there is no list at all, so nothing is read further.
    if (GetSettingValue(app, section, QStringLiteral("RecentFile1"), QString()).toString().isEmpty())
        return;
    const std::optional<SettingsTable> list = GetAllSettingValues(app, section);
    // An entry past the list opens nothing.
    if (!list || Index < 1 || Index > list->size())
        return;
    frmP->ExecuteBufferCommand(kOpen, list->at(Index - 1).value.toString(), -1);
    // The menu is rebuilt after the open.
    pgmrData().UpdateFileMenuWithRecentFiles();
}

void frmMain::mnuFileExit_Click()
{
    UnloadMainWindow();
}

void frmMain::UnloadMainWindow()
{
    // The close runs the window's unload, which the operation window may
    // refuse while a run goes on.
    close();
}

// --- Device menu ---

void frmMain::mnuSelectDevice_Click()
{
    frmP->SelectDevice(QString());
}
void frmMain::mnuDeviceInfo_Click()
{
    QXProgrammer.ShowDeviceInfo();
}
void frmMain::mnuSocketModuleInfo_Click()
{
    QXProgrammer.ShowSocketModuleInfo();
}
void frmMain::mnuDeviceRange_Click()
{
    DeviceConfigureDlg().btnRange_Click();
}
void frmMain::mnuDeviceByteOrder_Click()
{
    DeviceConfigureDlg().btnByteOrder_Click();
}
void frmMain::mnuDeviceSetsAndBanks_Click()
{
    DeviceConfigureDlg().btnArray_Click();
}
void frmMain::mnuDeviceTestVectors_Click()
{
    DeviceConfigureDlg().btnVector_Click();
}
void frmMain::mnuDeviceBufferOffset_Click()
{
    DeviceConfigureDlg().cmdBufferSettings_Click();
}
void frmMain::mnuDeviceNandOptions_Click()
{
    QXProgrammer.ShowNandOptions();
}

// --- Tools menu ---

void frmMain::mnuSelftest_Click()
{
    // The refusal is checked before any device is selected, so operator mode leaves the job
    // untouched.
    if (DiagnosticsRefusedInOperatorMode(QStringLiteral("Programmer Diagnostics")))
        return;
    RunDiagnostics();
}

void frmMain::mnuFlashBIOS_Click()
{
    if (DiagnosticsRefusedInOperatorMode(QStringLiteral("Flash BIOS")))
        return;
    // The global flag is set only for the length of RunDiagnostics. The scope guard clears it even
    // if the run throws.
    gbFlashBiosRun = true;
    const auto cleared = qScopeGuard([] { gbFlashBiosRun = false; });
    RunDiagnostics();
}

bool frmMain::DiagnosticsRefusedInOperatorMode(const QString& command)
{
    if (!pgmrData().bStartInOperatorMode)
        return false;
    Ui().MsgBox(command
                    + QStringLiteral(" selects a diagnostics device in place of the job's device and data pattern. "
                                     "The job cannot be changed in operator mode: enter supervisor mode to run it."),
                vb::vbExclamation, QStringLiteral("Operator Mode"));
    return true;
}

void frmMain::RunDiagnostics()
{
    // Vexal models get one diagnostics device name; every other model gets the other.
    const QString device =
        ProgrammerClass::IsVexalModel(pgmrData().udtPgmrType) ? kVexalDiagnostics : kCorvaneDiagnostics;
    // A diagnostics device the engine cannot select runs nothing.
    if (!frmP->SelectDevice(device)) {
        frmP->AddStatusTextLine(QStringLiteral("The diagnostics did not run: the device \"") + device
                                + QStringLiteral("\" could not be selected."));
        return;
    }
    frmP->ExecuteOperation();
}

void frmMain::mnuDefaultConfigure_Click()
{
    // Only OK proceeds; Cancel or closing the box leaves the configuration as it is.
    if (Ui().MsgBox(QStringLiteral("The default configuration will be set!"), vb::vbOKCancel + vb::vbQuestion,
                    QStringLiteral("Default Configuration"))
        == vb::vbOK)
        QXProgrammer_RequestSetDefaultConfigure();
}

void frmMain::QXProgrammer_RequestSetDefaultConfigure()
{
    // Refused during a run. Otherwise errors are caught here, because this method is also reached
    // from the engine's request, outside any menu wrapper.
    if (RefuseDuringRun(QStringLiteral("Setting the default configuration")))
        return;
    // Also the handler of the engine's request: an error stays here.
    RunMenuCommand(QStringLiteral("Set Default Configuration"), [&] {
        frmP->AddStatusTextLine(QStringLiteral("Set the default configure..."));
        ApplyDefaultConfiguration(true);
    });
}

void frmMain::ApplyDefaultConfiguration(bool bResetSettings)
{
    ProgrammerClass& data = pgmrData();
    // The scope guard restores warnings and status messages if a step throws. On the normal path
    // they are restored explicitly further down as well.
    EnablePgmrStatusMessage(false);
    // Warnings and status lines come back however the steps end.
    const auto restored = qScopeGuard([this] {
        bWarningMessagesEnabled = true;
        EnablePgmrStatusMessage(true);
    });
    if (AutomaticHandler(data.udtHandlerType))
        QXH950AutoHandler.HandlerCommand1001();
    if (bResetSettings)
        data.SetDefaultConfig();
    SetButtonMenuLogic();
    // Warnings are suppressed only around the engine refresh and the buffer clear.
    bWarningMessagesEnabled = false;
    QXProgrammer.RefreshState202(qint32(0), qint32(0), qint32(0));
    if (bResetSettings)
        ClearBuffer();
    bWarningMessagesEnabled = true;
    frmP->Reload();
    EnablePgmrStatusMessage(true);
    // If the engine reports operator mode, that mode is re-entered and the operation window's
    // checkboxes are disabled to match.
    if (QXProgrammer.OperatorModeFlag()) {
        SetSKMode(true, JobGuard::Asker::Operator);
        frmP->DisableCheckboxesAsNecessary();
    }
    QXProgrammer.MenuCall316();
}

void frmMain::mnuToolsOptions_Click()
{
    // Any result other than 1 leaves ProgrammerClass untouched. On 1, four options are copied back
    // from the engine.
    if (QXProgrammer.ToolsOption1013() != 1)
        return;
    ProgrammerClass& data = pgmrData();
    data.bBeepOn = QXProgrammer.ToolsOption66();
    data.bElapsedTime = QXProgrammer.ToolsOption68();
    // This option arrives as an engine value and is compared as a nonzero qint32.
    data.bMatchChipPinAndSocket = qint32(QXProgrammer.ToolsOption278()) != 0;
    data.bMemoryIntegrityCheck = QXProgrammer.ToolsOption327();
}

void frmMain::Serialization_Click()
{
    const bool a = QXProgrammer.SerializationField244();
    const bool b = QXProgrammer.SerializationValue303();
    const bool c = QXProgrammer.DeviceSupportsStaplSerialization();
    SerializationFrm& window = SerializationFrm::Default();
    // The host is installed before any branch, so it is set even when the dialog is not shown.
    SerializationFrm::SetHost(MainSerializationHost::Of(this));

    // Example: a=true, b=false, c=true with a concurrent programmer falls through to ShowDialog
    // with no option preselected. A non-concurrent one gets a message and a log line instead.
    if ((a || b) && c) {
        if (!QXProgrammer.IsConcurrentProgrammer()) {
            const QString text = QStringLiteral("The selected programmer model is non-concurrent ")
                + QStringLiteral("and therefore does not support STAPL serialization.");
            Ui().MsgBox(text, vb::vbOKOnly, appinfo::App());
            WriteLogInfo(text, true);
            return;
        }
    } else if (!a) {
        if (b)
            Ui().MsgBox(QStringLiteral("Serialization is not supported by the current data pattern."), vb::vbOKOnly,
                        appinfo::App());
        return;
    } else {
        qint32 zero = 0;
        const qint32 r = QXProgrammer.SerializationValueAt245(zero);
        if (r == 0)
            window.SelectOption(window.None);
        else if (QXProgrammer.SerializationField260() != 0)
            window.SelectOption(window.ComplexRadio);
        else
            window.SelectOption(window.SimpleRadio);
    }
    window.ShowDialog();
}

void frmMain::mnuSocketModuleCounter_Click()
{
    QXProgrammer.ShowSocketModuleCounter();
}
void frmMain::mnuToolsSiteNumberAssignment_Click()
{
    QXProgrammer.ShowSiteNumberAssignment();
}

void frmMain::mnuPowerSupply_Click()
{
    // The power supply's dialog reports its own failures; one it raises is
    // only logged.
    try {
        QXProgrammer.ShowPowerSupplyDialog();
    } catch (const AutomationError& e) {
        WriteLogInfo(QStringLiteral("Tarvo Main:  Power Supply failed (ignored): ") + e.Description(), true);
    }
}

// --- Help menu ---

void frmMain::mnuTarvoHelp_Click()
{
    LaunchHelp(QString());
}
// Closed either way, the window is unloaded, so that it is loaded afresh
// (with the engine's current versions) the next time.
void frmMain::mnuTechSupport_Click()
{
    Ui().ShowModal(&frmTechSupport::Instance(this));
    frmTechSupport::Unload();
}

void frmMain::mnuHelpAbout_Click()
{
    Ui().ShowModal(&frmAbout::Instance(this));
    frmAbout::Unload();
}

void frmMain::LaunchHelp(const QString& topic)
{
    // The help folder and default topic depend on the edition flag.
    const HelpEdition edition = HelpTopic::Edition(gbChiseloEdition);
    // The folder is found by its first topic, beside the program.
    const QString firstPage = LocateComponent(edition.folder + QLatin1Char('/') + edition.defaultTopic);
    if (firstPage.isEmpty()) {
        QXProgrammer_SysInfoMessage(QStringLiteral("Help cannot be displayed because the file ") + edition.folder
                                    + QStringLiteral(" could not be found.  Please reinstall the application."));
        return;
    }
    // The topic and its slash are cut off the found path. For example, ".../help/index.htm" with a
    // 9-character default topic loses 10 characters, leaving ".../help".
    const QString folder = firstPage.left(firstPage.size() - edition.defaultTopic.size() - 1);
    const HelpPage page = HelpTopic::Resolve(folder, topic, edition.defaultTopic);
    // A non-empty reason means Resolve fell back to another page; the fallback is logged rather
    // than shown.
    if (!page.fallbackReason.isEmpty())
        WriteLogInfo(page.fallbackReason, true);
    QUrl url = QUrl::fromLocalFile(page.path);
    // The anchor becomes the URL fragment, so the browser jumps to that spot on the page.
    if (!page.anchor.isEmpty())
        url.setFragment(page.anchor);
    if (!QDesktopServices::openUrl(url))
        QXProgrammer_SysInfoMessage(QStringLiteral("Help cannot be displayed because no viewer could be started for ")
                                    + page.path + QStringLiteral(".  Please install a web browser."));
}

// --- the data pattern viewer ---

void frmMain::ViewBuffer_Click()
{
    RunMenuCommand(QStringLiteral("Edit Data Pattern"), [&] {
        // The scope guard pops the last override cursor however the lambda ends.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto pointer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // The buffer size is read before the editor opens and written back after it closes.
        const qint32 saved = QXProgrammer.BufferSize();
        QXProgrammer.SealbookPutFlag58(qint32(0));
        if (QXProgrammer.SizeInFuses()) {
            vwBufViewer.FuseMode(true);
            vwBufViewer.DataSize(saved);
            const qint32 deviceSize = QXProgrammer.DeviceSize();
            // In fuse mode the count is the larger of buffer size and device size. For example,
            // 100 and 256 give 256.
            vwBufViewer.FuseCount(double(saved < deviceSize ? deviceSize : saved));
        } else {
            vwBufViewer.FuseMode(false);
            vwBufViewer.DataSize(saved);
        }
        vwBufViewer.FillByte(qint32(QXProgrammer.DefaultBufferByte()));
        vwBufViewer.ViewerSetting6(qint16(0));
        vwBufViewer.HexDisplay(pgmrData().udtRadix != 0);
        const QString virgin = QXProgrammer.DeviceConfigValue(QStringLiteral("algcfg.virgin"));
        // A config value ending in '0' gives blank bit 0; anything else, including an empty value,
        // gives 1.
        vwBufViewer.SetBlankBitValue(qint16(virgin.endsWith(QLatin1Char('0')) ? 0 : 1));

        // The wait cursor is removed while the editor is open and pushed again afterwards, so only
        // the write-back runs under it.
        QApplication::restoreOverrideCursor();
        vwBufViewer.ShowEditor();
        QApplication::setOverrideCursor(Qt::WaitCursor);

        // The editor's results go back to the engine: size, fuse count in fuse mode, and radix.
        // The radix is also stored in udtRadix for the next viewing.
        QXProgrammer.BufferSize(qint32(vwBufViewer.DataSize()));
        if (vwBufViewer.FuseMode())
            QXProgrammer.JobFlag72(double(vwBufViewer.FuseCount()));
        const qint32 radix = vwBufViewer.HexDisplay() ? 1 : 0;
        pgmrData().udtRadix = radix;
        QXProgrammer.DisplayRadix(radix);
    });
}

// --- the quantity box ---

void frmMain::txtNumCopies_Change()
{
    // Edits before initialization are ignored, so the box's setup does not reach the station.
    if (!bInitialized)
        return;
    // The station applies its quantity rule, and its change signal may rewrite the box. The cursor
    // is then moved to the end of whatever text results.
    m_station.SetQuantityText(txtNumCopies->text());
    txtNumCopies->setCursorPosition(int(txtNumCopies->text().size()));
}
