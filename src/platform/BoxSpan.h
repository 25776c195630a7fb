#pragma once

// A span of work whose boxes and dialogs belong to it: every box or dialog
// the UI service opens while a span lives is that span's (and the spans'
// around it), so that ending the work cancels its own boxes and leaves the
// others, the operator's among them, as they are (UiService::
// CancelOpenBoxes). A span may also say that nobody is there to answer what
// it would show: then no box or dialog opens at all while it is the
// innermost span (Unattended).

#include <QList>
#include <QString>
#include <QtGlobal>

class BoxSpan
{
public:
    BoxSpan();
    virtual ~BoxSpan();
    BoxSpan(const BoxSpan&) = delete;
    BoxSpan& operator=(const BoxSpan&) = delete;

    quint64 Id() const { return m_id; }

    // Asked only when a box or dialog would open while this is the
    // innermost span: True when nobody is to answer it. Then a message box
    // is told to Unshown with its title and text and answers OK (as the
    // boxes of a silent engine do), and any other box or dialog is told
    // with its title and an empty text and is cancelled.
    virtual bool Unattended() { return false; }
    virtual void Unshown(const QString& title, const QString& text)
    {
        Q_UNUSED(title)
        Q_UNUSED(text)
    }

    // The spans that live now, the innermost last.
    static const QList<BoxSpan*>& Open();
    // Their ids.
    static QList<quint64> OpenIds();
    // The innermost span when it says nobody is to answer a box now; none
    // otherwise.
    static BoxSpan* UnattendedNow();

private:
    quint64 m_id;
};
