/*
 * Keeps the station's programmer settings. The constructor reads the buffer file, the handler type
 * and the tab total from the settings store, sizes the per-tab option arrays and calls
 * LoadConfigData; the destructor writes everything back through SaveConfigData, but only when
 * m_saveOnDestroy is set. Most values pass through SettingRow tables that pair a section and value
 * name with a member pointer, so one visitor can load or save any bool, qint16, qint32 or QString
 * field. Device properties the engine keeps by name are queued in mDelayedRegInit and reach the
 * engine, or come back from it, only when RunDelayedRegInit is called. Recent files live in their
 * own section, numbered from RecentFile1, and action settings of an older layout can be read and
 * then removed.
 */
#include "settings/ProgrammerClass.h"

#include "engine/H950HdlrControl.h"
#include "engine/QXPgmrControl.h"
#include "platform/AppInfo.h"
#include "platform/AutomationError.h"
#include "platform/EngineCall.h"
#include "settings/SettingsLog.h"
#include "settings/SettingsStore.h"
#include "settings/cRegistry.h"
#include "settings/StoredValueConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <variant>

namespace {

// Section names shared by the load and save tables, so that both address the same stored values.
const QString kBuffer = QStringLiteral("buffer");
const QString kHandler = QStringLiteral("Handler");
const QString kConfiguration = QStringLiteral("Configuration");
const QString kH950hdlr = QStringLiteral("H950hdlr");
const QString kSealbook = QStringLiteral("Sealbook");
const QString kDataCapture = QStringLiteral("Data Capture");
const QString kRecentFiles = QStringLiteral("Recent Files");

// A function-local static, so the hooks exist before any SetRecentFilesMenu call and last for the
// whole process; its places and show members may be empty and are checked before each use.
RecentFilesMenu& RecentMenu()
{
    static RecentFilesMenu menu;
    return menu;
}

// Used when the stored tab total is absent, not a number or out of range, and again by
// SetDefaultConfig.
constexpr qint32 kDefaultTotalNumberOfTabs = 15;
// A stored tab total beyond this is damage, not a tab strip: it would only
// make the per-tab arrays huge.
constexpr qint32 kMaxTotalNumberOfTabs = 1024;
// The recent-file places of the File menu when there is no main window.
constexpr int kRecentFilePlaces = 5;
// The set width and bank count a stored setting may give.
constexpr qint32 kLowestSetCount = 1;
// RunDelayedRegInit checks the set width and bank count against these bounds; a stored value
// outside 1 to 256 is logged and replaced by the entry's default before it reaches the engine.
constexpr qint32 kHighestSetCount = 256;
// Marks an older action setting that is not stored.
constexpr qint16 kOldSettingAbsent = -333;
// Written into every password position past the last kept character; LoadOperatorPassword stops
// reading when it meets it.
const QString kPasswordEnd = QStringLiteral("FFFF");

using appinfo::App;

using enginecall::Try;

// One write of the settings saved at exit. A failed write loses that value
// only; the others are still written.
void Save(const QString& app, const QString& section, const QString& name, const QVariant& value)
{
    // Only std::exception is caught: the failure is logged as a warning and the caller goes on
    // with its next write.
    try {
        SaveSettingValue(app, section, name, value);
    } catch (const std::exception& e) {
        qWarning("Setting %s\\%s not saved: %s", qPrintable(section), qPrintable(name), e.what());
    }
}

// Maps an action index to the name prefix of the older layout. qBound clamps the index to 0..4, so
// action 7 gives "USR_BLANKCHECK_" and -1 gives the empty prefix; every action above 4 shares the
// last prefix.
QString OldActionPrefix(int action)
{
    static const char* const kPrefixes[] = {"", "USR_PGM_", "USR_VFY_", "USR_READ_", "USR_BLANKCHECK_"};
    return QString::fromLatin1(kPrefixes[qBound(0, action, 4)]);
}

// For example, place 3 gives "RecentFile3"; RecentFileTable, ShiftRecentFilesUp and
// AddToTopOfRecentFiles all build their names here.
QString RecentFileName(int place)
{
    return QStringLiteral("RecentFile%1").arg(place);
}

} // namespace

// A stored setting and the variable it is read into and saved from.
struct ProgrammerClass::SettingRow
{
    using Field = std::variant<bool ProgrammerClass::*, qint16 ProgrammerClass::*, qint32 ProgrammerClass::*,
                               QString ProgrammerClass::*>;
    // Chooses whether SaveRow writes the member as it is or first converts it to its text.
    enum class Stored { AsType, AsText };

    // Held by reference: each row points at one of the namespace's section constants, which
    // outlive every table built from them.
    const QString& section;
    const char* name;
    Field field;
    QVariant defaultValue;
    // Most values keep their variable's type in the store; a few are saved
    // as their text.
    Stored stored = Stored::AsType;
};

// The value that stands for "no file date"; the constructor and SetDefaultConfig both reset
// dtmFileDate to it.
QDateTime ProgrammerClass::ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The order matters: m_autoHandler must be set before ReadHandlerType runs, and lTotalNumberOfTabs
// must be known before InitializeUserSettingArrays sizes the arrays from it.
ProgrammerClass::ProgrammerClass(QXPgmrControl* engine, H950HdlrControl* autoHandler, QuantitySource quantity)
    : m_engine(engine),
      m_autoHandler(autoHandler),
      m_quantity(std::move(quantity))
{
    const QString app = App();
    strFileName = ToText(GetSettingValue(app, kBuffer, QStringLiteral("filename"), QString()));
    strFilePath = ToText(GetSettingValue(app, kBuffer, QStringLiteral("path"), QStringLiteral("/")));
    strFileDrive = ToText(GetSettingValue(app, kBuffer, QStringLiteral("drive"), QString()));
    // This may set m_handlerTypeUnknown, which SaveConfigData later uses to decide whether the
    // stored type is written back.
    udtHandlerType = ReadHandlerType();

    dtmFileDate = ZeroDate();
    lngFileSize = 0;
    udtPgmrType = 12;
    udtParallelPort = 0;
    blnDeviceSelected = false;
    blnBufferEmpty = true;
    blnInAction = false;
    blnFileLoaded = false;
    strJobNote.clear();
    strSKAutoNote.clear();
    strJobDir.clear();
    skType = 1;

    // A missing or non-numeric value gives 15. A stored 5000 also falls back to 15, because it
    // lies outside 0..kMaxTotalNumberOfTabs.
    const qint32 tabs =
        ToLong(GetSettingValue(app, kConfiguration, QStringLiteral("lTotalNumberOfTabs"), kDefaultTotalNumberOfTabs),
               kDefaultTotalNumberOfTabs);
    lTotalNumberOfTabs = tabs >= 0 && tabs <= kMaxTotalNumberOfTabs ? tabs : kDefaultTotalNumberOfTabs;

    // Creates lTotalNumberOfTabs + 1 rows, each value-initialized, before LoadConfigData runs.
    InitializeUserSettingArrays();
    mbActionSettingsLoaded = false;
    mbOldActionSettingsFound = false;
    LoadConfigData();
}

ProgrammerClass::~ProgrammerClass()
{
    // Unless m_saveOnDestroy is set, destruction leaves the store untouched.
    if (m_saveOnDestroy)
        SaveConfigData();
}

// Replaces the process-wide hooks that RecentFilePlaces and UpdateFileMenuWithRecentFiles consult.
void SetRecentFilesMenu(RecentFilesMenu menu)
{
    RecentMenu() = std::move(menu);
}

// Without an engine this throws AutomationError. Most callers in this file wrap their calls in
// Try, but IsEntireDeviceRange lets the exception reach its own caller.
QXPgmrControl& ProgrammerClass::engine() const
{
    if (m_engine)
        return *m_engine;
    throw AutomationError(ControlAccessor::ErrObjectNotSet, App(),
                          QStringLiteral("Object variable or With block variable not set"));
}

H950HdlrControl* ProgrammerClass::autoHandler() const
{
    return m_autoHandler;
}

qint32 ProgrammerClass::ReadHandlerType()
{
    // The stored handler type counts only where the handler offers the
    // automatic types. A handler that cannot be asked says nothing about it:
    // the type then reads 0 but is not saved over the stored one.
    H950HdlrControl* handler = autoHandler();
    qint32 family = 0;
    // Try reports a thrown engine error as false, so a handler that fails when asked is treated
    // the same as no handler at all.
    m_handlerTypeUnknown = !handler || !Try([&] { family = handler->HandlerModelFamily(); });
    // Only a family of -1 lets the stored type through. For example, family 3 returns 0 with
    // m_handlerTypeUnknown false, so SaveConfigData then writes 0 over the stored type.
    if (m_handlerTypeUnknown || family != -1)
        return 0;
    return ToLong(GetSettingValue(App(), kHandler, QStringLiteral("Type"), qint32(0)), 0);
}

// Returns 0 when no quantity callback was given.
qint32 ProgrammerClass::lngNumCopies() const
{
    return m_quantity ? m_quantity() : 0;
}

// ---------------------------------------------------------------------------
// Load and save

std::vector<ProgrammerClass::SettingRow> ProgrammerClass::LoadedSettings()
{
    using S = SettingRow::Stored;
    // The data capture report lies in the engine's folder unless stored. An
    // engine that cannot say (or answers a relative folder) must not make the
    // default a path relative to whatever folder the station runs in: the
    // program's folder stands in for it.
    QString engineFolder;
    // If the engine throws, engineFolder stays empty and the program folder is used instead.
    Try([&] { engineFolder = engine().EngineDirectory(); });
    const QDir programFolder(appinfo::ProgramFolder());
    // absoluteFilePath resolves a relative engine folder such as "engine" against the program
    // folder and keeps an absolute one unchanged.
    const QString folder = engineFolder.isEmpty() ? programFolder.path() : programFolder.absoluteFilePath(engineFolder);
    const QString reportFile = QDir(folder).filePath(QStringLiteral("DataCaptureReport.Txt"));

    // LoadRow converts each default to its field's type, so texts such as "False" or "1" serve as
    // defaults for bool and numeric fields. "Job Name" and "lTotalNumberOfTabs" are saved but not
    // listed here: the job name is cleared on every load, and the constructor reads the tab total
    // itself.
    return {
        {kH950hdlr, "bEnableMarkEditor", &ProgrammerClass::bEnableMarkEditor, QStringLiteral("False")},
        {kConfiguration, "MasterSiteID", &ProgrammerClass::lngMasterSiteID, QStringLiteral("1")},
        {kConfiguration, "udtCSumMethod", &ProgrammerClass::udtCSumMethod, qint32(0)},
        {kConfiguration, "bClearBeforeRead", &ProgrammerClass::bClearBeforeRead, true},
        {kConfiguration, "udtCSumType", &ProgrammerClass::udtCSumType, qint32(1)},
        {kConfiguration, "blnAutoFileID", &ProgrammerClass::blnAutoFileID, true},
        {kConfiguration, "blnAutoLowAddr", &ProgrammerClass::blnAutoLowAddr, true},
        {kConfiguration, "blnLoadEntireFile", &ProgrammerClass::blnLoadEntireFile, true},
        {kConfiguration, "bNoviceMode", &ProgrammerClass::bNoviceMode, true},
        {kConfiguration, "bBeepOn", &ProgrammerClass::bBeepOn, true},
        {kConfiguration, "bMemoryIntegrityCheck", &ProgrammerClass::bMemoryIntegrityCheck, false},
        {kConfiguration, "blnSaveEntireContents", &ProgrammerClass::blnSaveEntireContents, true},
        {kConfiguration, "lngLowAddrSave", &ProgrammerClass::lngLowAddrSave, qint16(0)},
        {kConfiguration, "lngHighAddrSave", &ProgrammerClass::lngHighAddrSave, qint16(0)},
        {kConfiguration, "blnClearLoad", &ProgrammerClass::blnClearLoad, true},
        {kConfiguration, "lngLowAddrLoad", &ProgrammerClass::lngLowAddrLoad, qint16(0)},
        {kConfiguration, "lngHighAddrLoad", &ProgrammerClass::lngHighAddrLoad, qint16(0)},
        {kConfiguration, "lngBufLoadAddr", &ProgrammerClass::lngBufLoadAddr, qint16(0)},
        {kConfiguration, "lngPosSingle", &ProgrammerClass::lngPosSingle, qint16(0)},
        {kConfiguration, "lngBankSingle", &ProgrammerClass::lngBankSingle, qint16(0)},
        {kConfiguration, "udtRadix", &ProgrammerClass::udtRadix, qint32(0)},
        {kConfiguration, "Matching ChipPin and Socket", &ProgrammerClass::bMatchChipPinAndSocket, qint16(0), S::AsText},
        {kSealbook, "Default Mode", &ProgrammerClass::bStartInOperatorMode, false},
        {kSealbook, "bDataPatternLinkedToSKFile", &ProgrammerClass::bDataPatternLinkedToSKFile, false},
        {kSealbook, "Job File Directory", &ProgrammerClass::strJobDir, appinfo::ProgramFolder()},
        {kSealbook, "Verify Checksum of Data", &ProgrammerClass::bVerifyChecksum, true},
        {kSealbook, "Reminding of Verify Checksum", &ProgrammerClass::bRemindToVerifyChecksum, true},
        {kConfiguration, "Elapsed Time", &ProgrammerClass::bElapsedTime, false, S::AsText},
        {kDataCapture, "File Name", &ProgrammerClass::strDataCaptureFileName, QString()},
        {kDataCapture, "Job Path", &ProgrammerClass::strDataCaptureJobPath, QString()},
        {kDataCapture, "File Path", &ProgrammerClass::strDataCaptureFilePath, QString()},
        {kDataCapture, "Report File", &ProgrammerClass::strDataCaptureReportFileName, reportFile},
        {kDataCapture, "Error Color", &ProgrammerClass::lngDCDiffColor, QStringLiteral("255"), S::AsText},
    };
}

// std::visit dispatches on the member pointer's type. The row's default, converted with a false or
// 0 fallback, is what a stored value that cannot be converted turns into; a QString field takes
// the stored text, or the default when nothing is stored.
void ProgrammerClass::LoadRow(const QString& app, const SettingRow& row)
{
    const QVariant stored = GetSettingValue(app, row.section, QString::fromLatin1(row.name), row.defaultValue);
    // A text that does not convert to the variable's type counts as absent.
    std::visit(
        [&](auto member) {
            // Binds the pointer to member to this object, so each assignment below writes the real
            // field.
            auto& field = this->*member;
            using T = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_same_v<T, bool>)
                field = ToBool(stored, ToBool(row.defaultValue, false));
            else if constexpr (std::is_same_v<T, qint16>)
                field = ToInteger(stored, ToInteger(row.defaultValue, 0));
            else if constexpr (std::is_same_v<T, qint32>)
                field = ToLong(stored, ToLong(row.defaultValue, 0));
            else
                field = ToText(stored);
        },
        row.field);
}

// The row's default is not used on save; only the field's current value and the row's Stored mode
// matter.
void ProgrammerClass::SaveRow(const QString& app, const SettingRow& row)
{
    const QVariant value = std::visit(
        [&](auto member) -> QVariant {
            const auto& field = this->*member;
            // For example, lngDCDiffColor 255 is written as the text "255" rather than as a
            // number.
            if (row.stored == SettingRow::Stored::AsText)
                return ToText(QVariant::fromValue(field));
            return QVariant::fromValue(field);
        },
        row.field);
    Save(app, row.section, QString::fromLatin1(row.name), value);
}

void ProgrammerClass::LoadConfigData()
{
    const QString app = App();

    // The device settings the engine keeps by name, restored and saved by
    // RunDelayedRegInit. Loading again replaces the queue rather than adding
    // to it, so each property is restored and saved once. The set width and
    // the bank count size the lists of positions and banks: a damaged stored
    // count must not make the station build millions of entries at start.
    static const DelayedRegValue kDelayed[] = {
        {QStringLiteral("DeviceByteOrder"), QStringLiteral("udtByteOrder"), 0},
        {QStringLiteral("DeviceDataSetWidth"), QStringLiteral("lngSetWidth"), 1, kLowestSetCount, kHighestSetCount},
        {QStringLiteral("DeviceDataSetLength"), QStringLiteral("lngSetBanks"), 1, kLowestSetCount, kHighestSetCount},
        {QStringLiteral("DeviceSetMode"), QStringLiteral("udtSetMode"), 0},
        {QStringLiteral("DeviceVectorDisplay"), QStringLiteral("udtVectorDisplay"), 0},
        {QStringLiteral("DeviceVectorXState"), QStringLiteral("udtVectorXValue"), 0},
        {QStringLiteral("DeviceVectorSeed"), QStringLiteral("lngVectorSeed"), 0},
    };
    // The queue holds the entries only; nothing is sent to the engine until RunDelayedRegInit
    // runs.
    mDelayedRegInit.assign(std::begin(kDelayed), std::end(kDelayed));

    for (const SettingRow& row : LoadedSettings())
        LoadRow(app, row);
    // A negative stored position or bank, such as -3, becomes 0; large values are not limited
    // here.
    lngPosSingle = qMax(lngPosSingle, 0);
    lngBankSingle = qMax(lngBankSingle, 0);

    // Read after the table rows, from its own numbered values in the Sealbook section.
    strOperatorPwd = LoadOperatorPassword();
    // The job of the last run is not reloaded by itself.
    strJobName.clear();
    bAutoLoadJob = false;
}

// Writes in a fixed order: buffer rows, handler type, the middle rows, the password, the last
// rows, then removal of the older action values. Because Save catches each failure, one failed
// value does not stop the rest.
void ProgrammerClass::SaveConfigData()
{
    using S = SettingRow::Stored;
    const QString app = App();
    const SettingRow buffer[] = {
        {kBuffer, "path", &ProgrammerClass::strFilePath, {}},
        {kBuffer, "drive", &ProgrammerClass::strFileDrive, {}},
        {kBuffer, "filename", &ProgrammerClass::strFileName, {}},
    };
    const SettingRow middle[] = {
        {kH950hdlr, "bEnableMarkEditor", &ProgrammerClass::bEnableMarkEditor, {}},
        {kConfiguration, "MasterSiteID", &ProgrammerClass::lngMasterSiteID, {}},
        {kConfiguration, "udtCSumMethod", &ProgrammerClass::udtCSumMethod, {}},
        {kConfiguration, "bClearBeforeRead", &ProgrammerClass::bClearBeforeRead, {}},
        {kConfiguration, "udtCSumType", &ProgrammerClass::udtCSumType, {}},
        {kConfiguration, "blnAutoFileID", &ProgrammerClass::blnAutoFileID, {}},
        {kConfiguration, "blnAutoLowAddr", &ProgrammerClass::blnAutoLowAddr, {}},
        {kConfiguration, "blnLoadEntireFile", &ProgrammerClass::blnLoadEntireFile, {}},
        {kConfiguration, "bNoviceMode", &ProgrammerClass::bNoviceMode, {}},
        {kConfiguration, "bBeepOn", &ProgrammerClass::bBeepOn, {}},
        {kConfiguration, "bMemoryIntegrityCheck", &ProgrammerClass::bMemoryIntegrityCheck, {}},
        {kConfiguration, "blnSaveEntireContents", &ProgrammerClass::blnSaveEntireContents, {}},
        {kConfiguration, "lngLowAddrSave", &ProgrammerClass::lngLowAddrSave, {}},
        {kConfiguration, "lngHighAddrSave", &ProgrammerClass::lngHighAddrSave, {}},
        {kConfiguration, "blnClearLoad", &ProgrammerClass::blnClearLoad, {}},
        {kConfiguration, "lngLowAddrLoad", &ProgrammerClass::lngLowAddrLoad, {}},
        {kConfiguration, "lngHighAddrLoad", &ProgrammerClass::lngHighAddrLoad, {}},
        {kConfiguration, "lngBufLoadAddr", &ProgrammerClass::lngBufLoadAddr, {}},
        {kConfiguration, "lngPosSingle", &ProgrammerClass::lngPosSingle, {}},
        {kConfiguration, "lngBankSingle", &ProgrammerClass::lngBankSingle, {}},
        {kConfiguration, "udtRadix", &ProgrammerClass::udtRadix, {}},
        {kSealbook, "Default Mode", &ProgrammerClass::bStartInOperatorMode, {}},
        {kSealbook, "bDataPatternLinkedToSKFile", &ProgrammerClass::bDataPatternLinkedToSKFile, {}},
        {kSealbook, "Job Name", &ProgrammerClass::strJobName, {}},
        {kSealbook, "Job File Directory", &ProgrammerClass::strJobDir, {}},
        {kSealbook, "Verify Checksum of Data", &ProgrammerClass::bVerifyChecksum, {}},
        {kSealbook, "Reminding of Verify Checksum", &ProgrammerClass::bRemindToVerifyChecksum, {}},
    };
    const SettingRow last[] = {
        {kDataCapture, "File Name", &ProgrammerClass::strDataCaptureFileName, {}},
        {kDataCapture, "Job Path", &ProgrammerClass::strDataCaptureJobPath, {}},
        {kDataCapture, "File Path", &ProgrammerClass::strDataCaptureFilePath, {}},
        {kDataCapture, "Report File", &ProgrammerClass::strDataCaptureReportFileName, {}},
        {kDataCapture, "Error Color", &ProgrammerClass::lngDCDiffColor, {}, S::AsText},
        {kConfiguration, "Matching ChipPin and Socket", &ProgrammerClass::bMatchChipPinAndSocket, {}, S::AsText},
        {kConfiguration, "lTotalNumberOfTabs", &ProgrammerClass::lTotalNumberOfTabs, {}},
        {kConfiguration, "Elapsed Time", &ProgrammerClass::bElapsedTime, {}, S::AsText},
    };
    for (const SettingRow& row : buffer)
        SaveRow(app, row);
    // The stored handler type is skipped only when the handler could not be asked and the type is
    // still 0; once code sets a non-zero type, it is saved.
    if (!(m_handlerTypeUnknown && udtHandlerType == 0))
        Save(app, kHandler, QStringLiteral("Type"), udtHandlerType);
    for (const SettingRow& row : middle)
        SaveRow(app, row);
    SaveOperatorPassword();
    for (const SettingRow& row : last)
        SaveRow(app, row);
    // The older values are deleted only after the new-format values have been written, and only if
    // loading found at least one of them.
    if (mbOldActionSettingsFound)
        DeleteOldActionSettings();
}

// The operator password, one character per value: the character's code
// combined with the mask, "FFFF" past its end.
QString ProgrammerClass::LoadOperatorPassword()
{
    const QString app = App();
    QString password;
    // Reads "1Operator Parameter", "2Operator Parameter" and so on, with no limit of its own,
    // until a value is empty, equals the end marker or is damaged.
    for (int n = 1;; ++n) {
        const QString text =
            ToText(GetSettingValue(app, kSealbook, QStringLiteral("%1Operator Parameter").arg(n), QString()));
        if (text.isEmpty() || text == kPasswordEnd)
            break;
        // The -1 fallback makes a text that is not a number stop the loop, just as an out-of-range
        // code does.
        const qint32 code = ToLong(text, -1);
        if (code < 0 || code > 0xFFFF)
            break; // damaged: keep what was read before it
        // XOR with the same mask undoes the XOR applied in SaveOperatorPassword.
        password += QChar(char16_t(quint16(code) ^ kPasswordMask));
    }
    return password;
}

void ProgrammerClass::SaveOperatorPassword()
{
    const QString app = App();
    // At most kPasswordPositions code units are kept; any longer password is cut to that length.
    QString kept = strOperatorPwd.left(kPasswordPositions);
    // Never keep half of a character that needs two code units.
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    // Every position is written, so a shorter new password overwrites the tail of an older one.
    // With five positions, "abc" fills positions 1 to 3 with masked codes and positions 4 and 5
    // with "FFFF".
    for (int n = 1; n <= kPasswordPositions; ++n) {
        const QString value =
            n > kept.size() ? kPasswordEnd : QString::number(quint16(kept.at(n - 1).unicode()) ^ kPasswordMask);
        Save(app, kSealbook, QStringLiteral("%1Operator Parameter").arg(n), value);
    }
}

// With load true, the stored values are checked and put into the engine; with load false, the
// engine's current values are read and stored.
void ProgrammerClass::RunDelayedRegInit(bool load)
{
    const QString app = App();
    // Each property on its own: one the engine refuses is skipped and keeps
    // its stored value, the others still go through.
    for (const DelayedRegValue& entry : mDelayedRegInit) {
        if (load) {
            qint32 value =
                ToLong(GetSettingValue(app, kConfiguration, entry.valueName, entry.defaultValue), entry.defaultValue);
            // For example, a stored lngSetWidth of 0 is logged and replaced by the default 1
            // before PutByName runs.
            if (value < entry.lowest || value > entry.highest) {
                WriteSettingsLog(QStringLiteral("Stored setting %1 = %2 is outside %3 to %4; the default %5 is used.")
                                     .arg(entry.valueName)
                                     .arg(value)
                                     .arg(entry.lowest)
                                     .arg(entry.highest)
                                     .arg(entry.defaultValue));
                value = entry.defaultValue;
            }
            // If the engine refuses the value, Try absorbs the error and the loop moves on to the
            // next property.
            Try([&] { engine().PutByName(entry.propertyName, value); });
        } else {
            QVariant value;
            // If the engine cannot be read, nothing is written, so the stored value survives.
            if (!Try([&] { value = engine().GetByName(entry.propertyName); }))
                continue;
            const std::optional<qint64> number = ToWhole(value);
            // A value that is not whole, or that does not fit in qint32, is not saved.
            if (!number || *number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
                continue;
            Save(app, kConfiguration, entry.valueName, qint32(*number));
        }
    }
}

// ---------------------------------------------------------------------------
// Per-tab user settings

bool ProgrammerClass::InBounds(int action, int option) const
{
    // Checks the action against both the tab total and the actual array size, so a total changed
    // without resizing cannot index past the rows. Getters then return 0 or an empty text, and
    // setters do nothing.
    return action >= 0 && action <= lTotalNumberOfTabs && size_t(action) < m_intUserCheckbox.size() && option >= 0
        && option < kOptionSlots;
}

QString ProgrammerClass::strUserListboxText(int action, int option) const
{
    return InBounds(action, option) ? m_strUserListboxText[action][option] : QString();
}

void ProgrammerClass::strUserListboxText(int action, int option, const QString& text)
{
    if (InBounds(action, option))
        m_strUserListboxText[action][option] = text;
}

qint16 ProgrammerClass::intUserCheckbox(int action, int option) const
{
    return InBounds(action, option) ? m_intUserCheckbox[action][option] : 0;
}

void ProgrammerClass::intUserCheckbox(int action, int option, qint16 value)
{
    if (InBounds(action, option))
        m_intUserCheckbox[action][option] = value;
}

qint16 ProgrammerClass::intUserListboxIndex(int action, int option) const
{
    return InBounds(action, option) ? m_intUserListboxIndex[action][option] : 0;
}

void ProgrammerClass::intUserListboxIndex(int action, int option, qint16 value)
{
    if (InBounds(action, option))
        m_intUserListboxIndex[action][option] = value;
}

// Builds total + 1 rows; qMax with -1 makes any negative total give 0 rows. For example, a total
// of 15 gives 16 rows. With keep false every row is cleared and starts value-initialized; with
// keep true the existing rows below the new size keep their values.
void ProgrammerClass::ResizeUserSettingArrays(bool keep)
{
    const size_t actions = size_t(qMax(lTotalNumberOfTabs, -1) + 1);
    if (!keep) {
        m_intUserCheckbox.clear();
        m_intUserListboxIndex.clear();
        m_strUserListboxText.clear();
    }
    m_intUserCheckbox.resize(actions, {});
    m_intUserListboxIndex.resize(actions, {});
    m_strUserListboxText.resize(actions, {});
}

void ProgrammerClass::InitializeUserSettingArrays()
{
    ResizeUserSettingArrays(false);
}

void ProgrammerClass::SetTotalNumberOfTabs(qint32 total)
{
    // The arrays follow the new total at once, so that nothing indexes them
    // by the new count before they have been re-created.
    lTotalNumberOfTabs = total;
    ResizeUserSettingArrays(true);
}

// A value whose save failed wins over the store, so callers read back what they last set even
// though it was not written.
qint16 ProgrammerClass::LoadActionValue(const QString& valueName, qint16 defaultValue) const
{
    const auto unsaved = m_unsavedActionValues.constFind(valueName);
    if (unsaved != m_unsavedActionValues.constEnd())
        return *unsaved;
    return ToInteger(GetSettingValue(App(), kConfiguration, valueName, defaultValue), defaultValue);
}

// Returns false and remembers the value when the write throws; a later successful write removes
// the pending entry.
bool ProgrammerClass::SaveActionValue(const QString& valueName, qint16 value)
{
    try {
        SaveSettingValue(App(), kConfiguration, valueName, value);
    } catch (const std::exception&) {
        m_unsavedActionValues.insert(valueName, value);
        return false;
    }
    m_unsavedActionValues.remove(valueName);
    return true;
}

// ---------------------------------------------------------------------------
// Factory configuration and engine questions

bool ProgrammerClass::IsVexalModel(qint32 model)
{
    // True only for model indices 22, 23 and 24.
    return model == 22 || model == 23 || model == 24;
}

// Resets the members and the engine's device properties to factory values without writing anything
// to the store. Each engine call has its own Try, so one refusal does not stop the others.
void ProgrammerClass::SetDefaultConfig()
{
    strDeviceName.clear();
    strDeviceSize.clear();
    strDevicePackage.clear();
    lngDeviceSize = 0;
    strFilePath = QStringLiteral("/");
    strFileDrive.clear();
    udtHandlerType = 0;
    dtmFileDate = ZeroDate();
    lngFileSize = 0;
    udtParallelPort = 1;

    qint32 model = 0;
    Try([&] { model = engine().ProgrammerModelIndex(); });
    // If the engine cannot answer, model stays 0, so the type is 12 unless gbChiseloEdition is
    // set.
    udtPgmrType = gbChiseloEdition || IsVexalModel(model) ? 22 : 12;

    blnBufferEmpty = bClearBeforeRead = blnAutoFileID = blnAutoLowAddr = bNoviceMode = blnSaveEntireContents =
        blnClearLoad = true;
    blnDeviceSelected = blnInAction = blnFileLoaded = blnLoadEntireFile = false;
    udtCSumMethod = 0;
    udtCSumType = 1;
    lngLowAddrSave = lngHighAddrSave = lngLowAddrLoad = lngHighAddrLoad = lngBufLoadAddr = 0;

    Try([&] { engine().BufferOffset(0); });
    Try([&] { engine().ByteOrder(0); });
    Try([&] { engine().SetWidth(1); });
    lngPosSingle = 0;
    Try([&] { engine().BankCount(1); });
    lngBankSingle = 0;
    Try([&] { engine().SetMode(0); });
    Try([&] { engine().VectorDisplayMode(0); });
    Try([&] { engine().VectorXValue(0); });
    Try([&] { engine().VectorSeed(0); });

    udtRadix = 0;
    strJobName.clear();
    strJobDir.clear();
    bStartInOperatorMode = bDataPatternLinkedToSKFile = bAutoLoadJob = bMatchChipPinAndSocket = false;
    // The total is reset before the arrays are re-created. The loops then set checkbox and listbox
    // index to 1 for actions below the total only, so the extra row at index lTotalNumberOfTabs
    // keeps 0.
    lTotalNumberOfTabs = kDefaultTotalNumberOfTabs;
    InitializeUserSettingArrays();
    for (int action = 0; action < lTotalNumberOfTabs; ++action) {
        for (int option = 0; option < GetMaximumNumberOfOptions(); ++option) {
            intUserCheckbox(action, option, 1);
            intUserListboxIndex(action, option, 1);
        }
    }
}

// Engine errors here are not wrapped in Try and reach the caller. For example, low 0, high 1023
// and a device size of 1024 give true.
bool ProgrammerClass::IsEntireDeviceRange()
{
    QXPgmrControl& e = engine();
    const qint64 low = e.WordRangeLow();
    const qint64 high = e.WordRangeHigh();
    // In 64 bits: a range over the whole 32-bit space must not wrap round.
    return high - low + 1 == qint64(e.DeviceSize());
}

QString ProgrammerClass::FullDataBufferPath() const
{
    // A trailing separator is kept as it is: "/data" with "x.bin" gives "/data/x.bin", and
    // "C:\data\" gives "C:\data\x.bin".
    const bool endsInSeparator = strFilePath.endsWith(QLatin1Char('/')) || strFilePath.endsWith(QLatin1Char('\\'));
    return strFilePath + (endsInSeparator ? QString() : QStringLiteral("/")) + strFileName;
}

// ---------------------------------------------------------------------------
// Older action settings

bool ProgrammerClass::LoadOldActionSettings()
{
    const QString app = App();
    const auto oldName = [](int action, const char* kind, int option) {
        return OldActionPrefix(action) + QLatin1String(kind) + QString::number(option + 1);
    };
    // Values of the older layout are left only on stations carried over from
    // it: one look at the names stored spares a read of every absent one.
    // Only the older names are kept of that look (names match in any letter
    // case): a key of many other values costs a glance at each name's start.
    QSet<QString> stored;
    {
        // Because prefixes clamp at action 4, actions above 4 add the same start texts again; this
        // only repeats entries in the list.
        QStringList starts;
        for (int action = 0; action < lTotalNumberOfTabs; ++action)
            for (const char* kind : {"CB_", "LB_"})
                starts << OldActionPrefix(action) + QLatin1String(kind);
        // Opens the Configuration section once and lists all its value names in a single
        // enumeration.
        cRegistry registry;
        OpenSettingsKey(registry, app, kConfiguration);
        QStringList names;
        qint32 count = 0;
        registry.EnumerateValues(names, count);
        for (const QString& name : names) {
            if (std::any_of(starts.cbegin(), starts.cend(),
                            [&](const QString& start) { return name.startsWith(start, Qt::CaseInsensitive); }))
                stored.insert(name.toCaseFolded());
        }
    }
    // Every action and option is written, and a value not found sets 0, so this overwrites
    // whatever the arrays held before.
    for (int action = 0; action < lTotalNumberOfTabs; ++action) {
        for (int option = 0; option < GetMaximumNumberOfOptions(); ++option) {
            const auto read = [&](const char* kind) -> qint16 {
                const QString name = oldName(action, kind, option);
                if (!stored.contains(name.toCaseFolded()))
                    return 0;
                // Both a text that does not convert and a stored value that is literally -333
                // count as absent.
                const qint16 value =
                    ToInteger(GetSettingValue(app, kConfiguration, name, kOldSettingAbsent), kOldSettingAbsent);
                if (value == kOldSettingAbsent)
                    return 0;
                // Finding one value is enough to make SaveConfigData delete the older values
                // later.
                mbOldActionSettingsFound = true;
                return value;
            };
            intUserCheckbox(action, option, read("CB_"));
            intUserListboxIndex(action, option, read("LB_"));
        }
    }
    return mbOldActionSettingsFound;
}

void ProgrammerClass::DeleteOldActionSettings()
{
    const QString app = App();
    // Only actions 0 to 4 are covered: those five prefixes name every older value, since higher
    // actions reuse the last prefix.
    for (int action = 0; action <= 4; ++action) {
        const QString prefix = OldActionPrefix(action);
        for (int option = 0; option < GetMaximumNumberOfOptions(); ++option) {
            for (const char* kind : {"CB_", "LB_"}) {
                // Most of these were never stored: a failed delete is expected.
                try {
                    DeleteSettingValue(app, kConfiguration, prefix + QLatin1String(kind) + QString::number(option + 1));
                } catch (const std::exception&) {
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Recent files

int ProgrammerClass::RecentFilePlaces() const
{
    // As many places as the File menu has entries below its separator.
    const int places = RecentMenu().places ? RecentMenu().places() : 0;
    // A menu hook that returns 0 or less, or no hook at all, gives 5 places.
    return places > 0 ? places : kRecentFilePlaces;
}

QStringList ProgrammerClass::RecentFileTable() const
{
    // By place name, "RecentFile1" upwards, so that row i is always place
    // i + 1 whatever order the store keeps its values in.
    const QString app = App();
    QStringList table;
    // Stops at the first absent place, so a gap hides every place after it.
    for (int place = 1; place <= RecentFilePlaces(); ++place) {
        const QVariant value = GetSettingValue(app, kRecentFiles, RecentFileName(place), QVariant());
        if (!value.isValid())
            break;
        table << ToText(value);
    }
    return table;
}

int ProgrammerClass::FindRecentFile(const QString& path) const
{
    // Compares exactly, letter case included; gives -1 when the path is not listed.
    return int(RecentFileTable().lastIndexOf(path));
}

// Moves each later entry up one place. For [A,B,C] with startRow 0, place 1 becomes B and place 2
// becomes C; RemoveRecentFile then deletes place 3. These writes call SaveSettingValue directly,
// so a failed write throws to the caller.
void ProgrammerClass::ShiftRecentFilesUp(int startRow, const QStringList& table)
{
    const QString app = App();
    for (int row = startRow; row < table.size() - 1; ++row)
        SaveSettingValue(app, kRecentFiles, RecentFileName(row + 1), table.at(row + 1));
}

void ProgrammerClass::RemoveRecentFile(const QString& path)
{
    const QStringList table = RecentFileTable();
    if (table.isEmpty())
        return;
    const int row = FindRecentFile(path);
    if (row < 0)
        return;
    if (row < table.size() - 1)
        ShiftRecentFilesUp(row, table);
    // Deletes the last place, which after the shift holds a duplicate; when the removed path was
    // already last, no shift happens and only this delete runs.
    DeleteSettingValue(App(), kRecentFiles, RecentFileName(int(table.size())));
}

void ProgrammerClass::AddToTopOfRecentFiles(const QString& path)
{
    const QString app = App();
    // Copies downward from the highest place, so each value is copied before it is overwritten;
    // the entry in the last place is dropped, and empty places are skipped.
    for (int place = RecentFilePlaces() - 1; place >= 1; --place) {
        const QString text = ToText(GetSettingValue(app, kRecentFiles, RecentFileName(place), QString()));
        if (!text.isEmpty())
            SaveSettingValue(app, kRecentFiles, RecentFileName(place + 1), text);
    }
    SaveSettingValue(app, kRecentFiles, RecentFileName(1), path);
}

// Removing first keeps the path listed once. With [A,B,P], adding P gives [A,B] and then [P,A,B].
void ProgrammerClass::UpdateRecentFilesRegistry(const QString& path)
{
    RemoveRecentFile(path);
    AddToTopOfRecentFiles(path);
}

void ProgrammerClass::UpdateFileMenuWithRecentFiles()
{
    // If no show hook is installed, or the table is empty, the menu is left as it is.
    if (!RecentMenu().show)
        return;
    const QStringList table = RecentFileTable();
    if (!table.isEmpty())
        RecentMenu().show(table);
}

QString ProgrammerClass::JobDialogFolder() const
{
    const QFileInfo job(strJobDir);
    // The stored job folder is used only when it exists and is not the program folder, compared by
    // canonical path. Since loading defaults strJobDir to the program folder, an unset station
    // gets UsersOwnFolder.
    if (!strJobDir.isEmpty() && job.isDir()
        && job.canonicalFilePath() != QFileInfo(appinfo::ProgramFolder()).canonicalFilePath())
        return job.absoluteFilePath();
    return UsersOwnFolder();
}

QString ProgrammerClass::UsersOwnFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QFileInfo info(documents);
    // Documents is used only when it is known, is an existing folder and is writable; otherwise
    // the home folder is returned.
    if (!documents.isEmpty() && info.isDir() && info.isWritable())
        return documents;
    return QDir::homePath();
}
