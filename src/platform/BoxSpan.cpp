#include "BoxSpan.h"

namespace {
QList<BoxSpan*>& Spans()
{
    static QList<BoxSpan*> spans;
    return spans;
}
quint64 g_nextId = 1;
} // namespace

BoxSpan::BoxSpan()
    : m_id(g_nextId++)
{
    Spans().append(this);
}

BoxSpan::~BoxSpan()
{
    // Spans end in any order: a job's may outlive the call that began it.
    Spans().removeOne(this);
}

const QList<BoxSpan*>& BoxSpan::Open()
{
    return Spans();
}

QList<quint64> BoxSpan::OpenIds()
{
    QList<quint64> ids;
    ids.reserve(Spans().size());
    for (const BoxSpan* span : std::as_const(Spans()))
        ids.append(span->Id());
    return ids;
}

BoxSpan* BoxSpan::UnattendedNow()
{
    if (Spans().isEmpty())
        return nullptr;
    BoxSpan* innermost = Spans().constLast();
    return innermost->Unattended() ? innermost : nullptr;
}
