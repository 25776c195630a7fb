/*
 * Every call here resolves the attached control, lets the job-write gate refuse a job change
 * before the control sees it, and then invokes; the by-name get and put share that path.
 */
#include "engine/ControlAccessor.h"

#include "platform/AutomationError.h"

#include <QCoreApplication>

IDispatchControl& ControlAccessor::attached() const
{
    if (!m_control)
        throw AutomationError(ErrObjectNotSet, QCoreApplication::applicationName(),
                              QStringLiteral("Object variable or With block variable not set"));
    return *m_control;
}

QVariant ControlAccessor::invoke(int dispid, InvokeKind kind, QVariantList& args)
{
    IDispatchControl& control = attached();
    // The gate is asked before Invoke, so a refused write throws and nothing reaches the control;
    // with no gate installed the table is never read.
    if (m_jobWriteGate) {
        const JobWrite write = m_jobWrites->Of(dispid, kind);
        if (write != JobWrite::None)
            m_jobWriteGate->Enter(write);
    }
    return control.Invoke(dispid, kind, args);
}

int ControlAccessor::idOfName(const QString& name) const
{
    const int dispid = attached().GetIDOfName(name);
    // A result of -1 from the control's own lookup means it has no member by that name.
    if (dispid == -1)
        throw AutomationError(ErrNotSupported, QCoreApplication::applicationName(),
                              QStringLiteral("Object doesn't support this property or method"));
    return dispid;
}

QVariant ControlAccessor::GetByName(const QString& name, QVariantList args)
{
    return invoke(idOfName(name), InvokeKind::PropertyGet, args);
}

void ControlAccessor::PutByName(const QString& name, const QVariant& value)
{
    QVariantList args{value};
    invoke(idOfName(name), InvokeKind::PropertyPut, args);
}
