#pragma once

// The station's operator, played in a child of a process test that runs the
// station (its real entry, event loop and windows, offscreen; ChildRole.h).
// The child prints what the operator saw as lines of tab-separated fields,
// the first naming the line's kind; the test reads them back by that kind.

#include "mainwindow/frmMain.h"
#include "shell/StartUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>

// One line of the child's output, written out at once.
inline void PrintLine(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The child's lines of one kind, each split at its tabs (the kind left off).
inline QList<QStringList> ChildLines(const QString& out, const QString& kind)
{
    QList<QStringList> lines;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        QStringList parts = line.split('\t');
        if (parts.value(0) == kind) {
            parts.removeFirst();
            lines << parts;
        }
    }
    return lines;
}

// The station has started, its main window shows and its main loop runs (no
// dialog's loop inside it).
inline bool StationStands()
{
    return LastStartUpOutcome() == StartUpOutcome::Started && gMainForm && gMainForm->isVisible()
        && QThread::currentThread()->loopLevel() == 1;
}

// Looks at the station every 20 ms from the moment it is made (before the
// station starts). A modal window is handed to Answer once, from the loop, so
// that the looking goes on while the answer runs; with none open and the
// station standing, Act takes the operator's next step, until CloseStation.
class StationOperator : public QObject
{
public:
    StationOperator()
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start();
    }

protected:
    virtual void Act() = 0;
    virtual void Answer(QWidget* modal) = 0;

    // Stops looking and closes the station.
    void CloseStation()
    {
        m_poll.stop();
        gMainForm->close();
    }

    // A box: its title and text printed as a "box" line, answered with OK, or
    // with its default button where it has no OK.
    static void AnswerBox(QMessageBox& box)
    {
        PrintLine(QStringLiteral("box\t") + box.windowTitle() + QStringLiteral("\t") + box.text());
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        (ok ? ok : box.defaultButton())->click();
    }

    // Any modal window a test has no answer of its own for: a box through
    // AnswerBox; any other window printed as a "window" line (its class and
    // title) and rejected.
    static void AnswerAnyOther(QWidget* modal)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            AnswerBox(*box);
            return;
        }
        PrintLine(QStringLiteral("window\t") + modal->metaObject()->className() + QStringLiteral("\t")
                  + modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

private:
    void Poll()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->property("tarvoSeen").toBool()) {
                modal->setProperty("tarvoSeen", true);
                // Answered from the loop, so that this timer goes on.
                QTimer::singleShot(0, modal, [this, modal] { Answer(modal); });
            }
            return;
        }
        if (StationStands())
            Act();
    }

    QTimer m_poll;
};
