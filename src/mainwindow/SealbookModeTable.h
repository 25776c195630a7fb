#pragma once

// The main window's job, Sealbook and data-pattern controls as one table:
// for each control, by object name, the rule that gives its Enabled (what
// the control itself needs: a buffer, a savable file type, a handler). What
// operator mode closes is the job guard's: every control here makes a change
// of the job (ChangeOf), and stays closed while the guard refuses that change
// to the operator, in either mode. The table adds only what is not a change
// of the job: in operator mode an automatic handler loads the jobs, so the
// job-load controls are the handler's. The window hands in what the rules
// need, the guard's answer and the object that holds the controls; the Device
// menu, the recent files, the handler and the operation window are the
// window's own steps around the table.

#include "mainwindow/JobGuard.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

class QObject;

class SealbookModeTable
{
public:
    enum class Mode { Operator, Supervisor };

    // What a row gives a control's Enabled; the "Keep" rules leave it alone
    // for the handlers they do not name.
    enum class Rule {
        On,
        Off,
        OnUnlessAutomaticHandler,
        OffForAutomaticHandlerElseKeep,
        OnForAutomaticHandlerElseKeep,
        AsLoadJobButton,          // copies the job-load button as the rows before it left it
        AsFileTypeWhenBufferFull, // off for an empty buffer, else as the data file's type allows
        OnWhenBufferFull,
        AsEditRule, // as the Vexal and STAPL rule for editing the buffer allows
    };

    struct Row
    {
        const char* control;
        // What the control needs, in either mode.
        Rule rule;
        // Operator mode's own rule, for a control it sets beyond the guard.
        std::optional<Rule> operatorMode = std::nullopt;
    };

    // What the rules depend on. The two questions go to the engine; each is
    // asked only when a row needs it (its control open to the guard), in the
    // order of the rows.
    struct Context
    {
        qint32 handlerType = 0; // 0 manual, 1 and 2 the automatic handlers
        bool bufferEmpty = true;
        std::function<bool()> fileTypeSavable;
        std::function<bool()> editAllowed;
        // Whether the job guard lets the operator make the control's change
        // now (none: the guard is not asked).
        std::function<bool(const QObject*)> guardAllows;
    };

    static std::span<const Row> Rows();

    // Applies the mode's rows, in order, to the controls (actions or widgets)
    // found by name under root: a control the guard refuses is closed, any
    // other gets its rule. A name not found there is passed over.
    static void Apply(Mode mode, const Context& context, QObject* root);

    // Whether the mode's own rules let the control (by object name) be
    // enabled at all: in operator mode an automatic handler keeps the
    // job-load controls. Everything else operator mode closes is the guard's.
    static bool Allows(Mode mode, QStringView control, qint32 handlerType);

    // Every path that enables or disables a control of the table goes
    // through here (the window adds the guard's answer to what it wants):
    // the control gets what is wanted only as far as the mode allows it.
    static void SetEnabled(Mode mode, qint32 handlerType, QObject* control, bool wanted);

    // The change of the job a control of the main window makes, by object
    // name: the window keeps the control closed while the job guard refuses
    // that change to the operator. None for a control that changes no job.
    static std::optional<JobGuard::Change> ChangeOf(QStringView control);
    // Every control ChangeOf names that the main window holds, by name
    // (the recent-file entries are found by their prefix).
    static std::span<const char* const> GuardedControls();

    // The caption of the mode-switch item: it names the mode a click enters.
    static QString EnterNewModeCaption(Mode current);

    // The Device menu items that follow the mode, in the order they are set.
    static const QStringList& DeviceMenuItems();

    static bool AutomaticHandler(qint32 handlerType) { return handlerType == 1 || handlerType == 2; }
};
