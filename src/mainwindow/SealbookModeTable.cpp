/*
 * Sets the enabled state of the main window's job and data-pattern controls from a fixed table,
 * and maps each control's object name to the change of the job it makes. Apply walks kRows in
 * order, finds each control by name under root, and closes it when the guard callback refuses its
 * change; otherwise it applies the mode's rule. Because the cmdSaveJob row copies cmdLoadJob as
 * the earlier rows left it, the order of kRows matters. Allows and SetEnabled answer the same mode
 * rules for one control at a time. ChangeOf and GuardedControls give the window the name-to-change
 * list that it asks the guard about.
 */
#include "SealbookModeTable.h"

#include <QAction>
#include <QObject>
#include <QWidget>

#include <array>
#include <iterator>

namespace {

using Rule = SealbookModeTable::Rule;

// Every control here makes a change of the job (ChangeOf below): the guard
// closes it in operator mode, as while a job goes. The rules say what each
// needs besides.
const SealbookModeTable::Row kRows[] = {
    {"mnuDefaultConfigure", Rule::On},
    // In operator mode an automatic handler loads the jobs.
    {"mnuLoadJob", Rule::On, Rule::OnUnlessAutomaticHandler},
    {"mnuSaveJob", Rule::On},
    {"mnuSaveJobAs", Rule::On},
    {"mnuSealbookConfigure", Rule::On},
    {"mnuJobChangePassword", Rule::On},
    {"cmdLoadJob", Rule::OnForAutomaticHandlerElseKeep, Rule::OffForAutomaticHandlerElseKeep},
    {"cmdSaveJob", Rule::AsLoadJobButton},
    {"OpenDataPattern", Rule::On},
    {"SaveDataPattern", Rule::AsFileTypeWhenBufferFull},
    {"SaveDataPatternAs", Rule::OnWhenBufferFull},
    {"DataPatternOptions", Rule::On},
    {"ClearDataPattern", Rule::On},
    // The serialization settings are part of the job.
    {"Serialization", Rule::On},
    // Last: its rule asks the engine about the device and the data file.
    {"EditDataPattern", Rule::AsEditRule},
};

// The recent-file entries' object names: the prefix and their number.
constexpr QLatin1StringView kRecentFilePrefix("mnuRecentFile");

// A null root finds nothing, so Apply passes the row over instead of failing.
QObject* Find(QObject* root, const char* name)
{
    return root ? root->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
}

// A null control, or one that is neither an action nor a widget, reads as disabled, so the
// cmdSaveJob row goes off when cmdLoadJob is not found.
bool IsEnabled(QObject* control)
{
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(control))
        return widget->isEnabled();
    return false;
}

// Objects of any other type are left untouched.
void SetControlEnabled(QObject* control, bool enabled)
{
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
}

using Change = JobGuard::Change;

// The change each control of the main window makes.
const struct ControlChange
{
    const char* control;
    Change change;
} kControlChanges[] = {
    {"mnuDefaultConfigure", Change::DefaultConfiguration},
    {"mnuLoadJob", Change::JobName},
    {"cmdLoadJob", Change::JobName},
    {"mnuSaveJob", Change::JobFileWritten},
    {"mnuSaveJobAs", Change::JobFileWritten},
    {"cmdSaveJob", Change::JobFileWritten},
    {"mnuSealbookConfigure", Change::JobParameters},
    {"mnuJobChangePassword", Change::JobParameters},
    {"OpenDataPattern", Change::DataPattern},
    {"SaveDataPattern", Change::DataPattern},
    {"SaveDataPatternAs", Change::DataPattern},
    {"EditDataPattern", Change::DataPattern},
    {"DataPatternOptions", Change::DataPattern},
    {"ClearDataPattern", Change::DataPattern},
    {"Serialization", Change::Serialization},
    {"mnuSelectDevice", Change::Device},
    {"mnuDeviceSetsAndBanks", Change::DeviceOptions},
    {"mnuDeviceRange", Change::Range},
    {"mnuDeviceByteOrder", Change::Range},
    {"mnuDeviceTestVectors", Change::DeviceOptions},
    {"mnuDeviceBufferOffset", Change::Range},
    {"mnuDeviceNandOptions", Change::DeviceOptions},
    // The site numbering is the job's too.
    {"mnuToolsSiteNumberAssignment", Change::DeviceOptions},
};

} // namespace

// Exact names are matched first, then the recent-file prefix. For example, "mnuRecentFile3" gives
// DataPattern, but the bare prefix "mnuRecentFile" gives nothing, because the name must be longer
// than the prefix.
std::optional<JobGuard::Change> SealbookModeTable::ChangeOf(QStringView control)
{
    for (const ControlChange& row : kControlChanges) {
        if (control == QLatin1StringView(row.control))
            return row.change;
    }
    // A recent file loads a data pattern.
    if (control.startsWith(kRecentFilePrefix) && control.size() > kRecentFilePrefix.size())
        return Change::DataPattern;
    return std::nullopt;
}

// The name array is built once, on the first call, in the order of kControlChanges. The returned
// span points into that static, so it stays valid for the program's life.
std::span<const char* const> SealbookModeTable::GuardedControls()
{
    static const auto names = [] {
        std::array<const char*, std::size(kControlChanges)> n{};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = kControlChanges[i].control;
        return n;
    }();
    return names;
}

std::span<const SealbookModeTable::Row> SealbookModeTable::Rows()
{
    return kRows;
}

void SealbookModeTable::Apply(Mode mode, const Context& context, QObject* root)
{
    const bool automatic = AutomaticHandler(context.handlerType);
    for (const Row& row : kRows) {
        QObject* control = Find(root, row.control);
        if (!control)
            continue;
        // What operator mode closes: the guard, and nothing else is asked.
        if (context.guardAllows && !context.guardAllows(control)) {
            SetControlEnabled(control, false);
            continue;
        }
        std::optional<bool> enabled;
        // Operator mode takes a row's own operator rule when it has one; otherwise the row's
        // general rule applies. For mnuLoadJob with handler type 1, operator mode gives
        // OnUnlessAutomaticHandler, so the control is off; supervisor mode gives On.
        switch (mode == Mode::Operator && row.operatorMode ? *row.operatorMode : row.rule) {
        case Rule::On: enabled = true; break;
        case Rule::Off: enabled = false; break;
        case Rule::OnUnlessAutomaticHandler: enabled = !automatic; break;
        // The Keep rules leave enabled empty for a manual handler, so the control keeps whatever
        // state it already had.
        case Rule::OffForAutomaticHandlerElseKeep:
            if (automatic)
                enabled = false;
            break;
        case Rule::OnForAutomaticHandlerElseKeep:
            if (automatic)
                enabled = true;
            break;
        // cmdLoadJob comes earlier in kRows, so this copies its state after this pass has set it,
        // including a guard refusal.
        case Rule::AsLoadJobButton: enabled = IsEnabled(Find(root, "cmdLoadJob")); break;
        case Rule::AsFileTypeWhenBufferFull:
            // The test short-circuits: the engine is asked about the file type only when the
            // buffer holds data, and an empty function counts as not savable.
            enabled = !context.bufferEmpty && context.fileTypeSavable && context.fileTypeSavable();
            break;
        case Rule::OnWhenBufferFull: enabled = !context.bufferEmpty; break;
        case Rule::AsEditRule: enabled = context.editAllowed && context.editAllowed(); break;
        }
        if (enabled)
            SetControlEnabled(control, *enabled);
    }
}

// Only rows with an operator rule can refuse here, and a name that is in no row is allowed. For
// example, mnuLoadJob or cmdLoadJob with handler type 2 gives false, and with handler type 0 gives
// true.
bool SealbookModeTable::Allows(Mode mode, QStringView control, qint32 handlerType)
{
    if (mode == Mode::Supervisor)
        return true;
    const bool automatic = AutomaticHandler(handlerType);
    for (const Row& row : kRows) {
        if (control != QLatin1StringView(row.control) || !row.operatorMode)
            continue;
        switch (*row.operatorMode) {
        case Rule::Off: return false;
        case Rule::OnUnlessAutomaticHandler:
        case Rule::OffForAutomaticHandlerElseKeep: return !automatic;
        default: return true;
        }
    }
    return true;
}

// A null control is ignored. The guard is not asked here; the caller folds the guard's answer into
// wanted.
void SealbookModeTable::SetEnabled(Mode mode, qint32 handlerType, QObject* control, bool wanted)
{
    if (control)
        SetControlEnabled(control, wanted && Allows(mode, control->objectName(), handlerType));
}

// The caption names the mode opposite the current one, which is the mode a click enters.
QString SealbookModeTable::EnterNewModeCaption(Mode current)
{
    return current == Mode::Operator ? QStringLiteral("&Enter Supervisor Mode")
                                     : QStringLiteral("&Enter Operator Mode");
}

// The list is built once and is returned by reference for the program's life.
const QStringList& SealbookModeTable::DeviceMenuItems()
{
    static const QStringList items{
        QStringLiteral("mnuSelectDevice"),      QStringLiteral("mnuDeviceSetsAndBanks"),
        QStringLiteral("mnuDeviceRange"),       QStringLiteral("mnuDeviceByteOrder"),
        QStringLiteral("mnuDeviceTestVectors"), QStringLiteral("mnuDeviceBufferOffset"),
        QStringLiteral("mnuDeviceNandOptions"),
    };
    return items;
}
