/*
 * A small label editor run by keystrokes sent over a local socket. Listen opens the socket, named
 * after the window title in $XDG_RUNTIME_DIR or else the temporary folder. Each line a station
 * sends is a key string, optionally followed by a tab and a percent-encoded clipboard. Take parses
 * the key string into strokes and hands each one to press, which acts according to the current
 * mode (normal, open dialog, edit menu, move, print dialog, file menu). The window is then redrawn
 * and the clipboard is sent back percent-encoded. Pressing X in the file menu ends the
 * application, but only after that answer is written.
 */
#include "LabelEditorWindow.h"

#include "platform/PdfFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every message goes to stderr only; the window itself shows none of them.
void Say(const QString& text)
{
    std::fprintf(stderr, "labeleditor: %s\n", qPrintable(text));
}

// The same place the station looks for it: $XDG_RUNTIME_DIR, else the
// temporary folder, and the window title as the name.
QString SocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QString::fromLatin1(LabelEditorWindow::kTitle));
}

// Modifiers must match exactly, so Ctrl+Alt+V matches neither Is(s, "V", true) nor Is(s, "V").
bool Is(const KeyStroke& s, const char* key, bool ctrl = false, bool alt = false)
{
    return s.key == QLatin1String(key) && s.ctrl == ctrl && s.alt == alt;
}

} // namespace

LabelEditorWindow::LabelEditorWindow()
{
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_text = new QLabel(central);
    m_text->setObjectName(QStringLiteral("lblText"));
    m_place = new QLabel(central);
    m_place->setObjectName(QStringLiteral("lblPlace"));
    layout->addWidget(m_text);
    layout->addWidget(m_place);
    setCentralWidget(central);
    showLabel();
}

LabelEditorWindow::~LabelEditorWindow() = default;

bool LabelEditorWindow::Listen()
{
    const QString path = SocketPath();
    // A socket of this user's left by an editor that did not end cleanly
    // would block the name (a live one would not answer a second window
    // anyway): it goes. Anything else at the name is not ours to remove.
    struct stat st = {};
    // lstat judges the name itself without following a link, so a symlink counts as "not a socket"
    // and is refused.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
            Say(QStringLiteral("cannot listen on %1: something that is not this editor's socket stands there")
                    .arg(path));
            return false;
        }
        QLocalServer::removeServer(path);
    }
    m_server = new QLocalServer(this);
    if (!m_server->listen(path)) {
        Say(QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &LabelEditorWindow::onConnection);
    return true;
}

void LabelEditorWindow::onConnection()
{
    // One newConnection signal can stand for several pending connections, so the loop drains them
    // all; each socket deletes itself when it disconnects.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onLine(socket); });
    }
}

void LabelEditorWindow::onLine(QLocalSocket* socket)
{
    // One readyRead may bring several lines or only part of one. A partial line stays buffered
    // until a later readyRead completes it.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        const qsizetype tab = line.indexOf('\t');
        const QString keys = QString::fromUtf8(tab < 0 ? line.trimmed() : line.left(tab));
        // Without a tab the editor keeps its own clipboard. With a tab, for example
        // "keys<TAB>SN%20000123", the clipboard becomes "SN 000123" before the keys run.
        const QString clipboard = tab < 0 ? m_clipboard : QUrl::fromPercentEncoding(line.mid(tab + 1).trimmed());
        socket->write(QUrl::toPercentEncoding(Take(keys, clipboard)) + '\n');
        socket->flush();
        if (m_exitRequested) {
            socket->waitForBytesWritten(1000);
            // After the answer is on its way, so the station is not left
            // waiting for it.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
    }
}

QString LabelEditorWindow::Take(const QString& keys, const QString& clipboard)
{
    m_clipboard = clipboard;
    for (const KeyStroke& stroke : sendkeys::Parse(keys))
        press(stroke);
    showLabel();
    return m_clipboard;
}

void LabelEditorWindow::press(const KeyStroke& s)
{
    // The mode is reset to Normal before dispatch, so a dialog or menu lasts one stroke unless its
    // branch sets the mode again. In the open dialog, Ctrl+V and unknown keys keep it open, Esc
    // closes it, and Enter closes it even when the load fails.
    const Mode mode = m_mode;
    m_mode = Mode::Normal;
    switch (mode) {
    case Mode::Normal: pressNormal(s); return;
    case Mode::OpenDialog:
        if (Is(s, "V", true)) {
            m_openName = m_clipboard;
            m_mode = Mode::OpenDialog;
        } else if (Is(s, "ENTER")) {
            if (!m_label.Load(m_openName))
                Say(QStringLiteral("cannot open the label %1").arg(m_openName));
        } else if (!Is(s, "ESC")) {
            m_mode = Mode::OpenDialog;
        }
        return;
    case Mode::EditMenu:
        if (Is(s, "S"))
            m_mode = Mode::Move;
        return;
    // Move ends after one stroke, so each arrow key needs Alt+E, S before it. For example, UP
    // moves (4, 10) to (4, 9), and any other key moves nothing.
    case Mode::Move: {
        static const struct
        {
            const char* key;
            QPoint step;
        } steps[] = {{"UP", {0, -1}}, {"DOWN", {0, 1}}, {"LEFT", {-1, 0}}, {"RIGHT", {1, 0}}};
        for (const auto& step : steps) {
            if (Is(s, step.key))
                m_label.position += step.step;
        }
        return;
    }
    // Any key other than Enter closes the print dialog without printing.
    case Mode::PrintDialog:
        if (Is(s, "ENTER"))
            print();
        return;
    case Mode::FileMenu:
        if (Is(s, "X"))
            m_exitRequested = true;
        return;
    }
}

void LabelEditorWindow::pressNormal(const KeyStroke& s)
{
    // A selection lasts only for the next normal-mode stroke. After Ctrl+A, Ctrl+V replaces the
    // text; without it, Ctrl+V appends. Ctrl+C and Alt+E keep the selection, so Ctrl+A, Ctrl+C,
    // Ctrl+C copies both times.
    const bool allSelected = m_allSelected;
    m_allSelected = false;
    if (Is(s, "O", true)) {
        m_openName.clear();
        m_mode = Mode::OpenDialog;
    } else if (Is(s, "A", true)) {
        m_allSelected = true;
    } else if (Is(s, "V", true)) {
        m_label.text = allSelected ? m_clipboard : m_label.text + m_clipboard;
    } else if (Is(s, "C", true)) {
        if (allSelected)
            m_clipboard = m_label.text;
        m_allSelected = allSelected;
    } else if (Is(s, "E", false, true)) {
        m_mode = Mode::EditMenu;
        m_allSelected = allSelected;
    } else if (Is(s, "P", true)) {
        m_mode = Mode::PrintDialog;
    } else if (Is(s, "S", true)) {
        if (!m_label.Save())
            Say(QStringLiteral("cannot save the label to \"%1\"").arg(m_label.fileName));
    } else if (Is(s, "F", false, true)) {
        m_mode = Mode::FileMenu;
    } else {
        Say(QStringLiteral("key %1%2%3 ignored")
                .arg(QLatin1String(s.ctrl ? "Ctrl+" : ""), QLatin1String(s.alt ? "Alt+" : ""), s.key));
    }
}

void LabelEditorWindow::print()
{
    const QString pdf = qEnvironmentVariable("TARVO_LABEL_PDF");
    if (!pdf.isEmpty()) {
        // Printed into memory, then saved whole: a file that cannot take it
        // (a full disk, a FIFO, a device) keeps what it held, and is named.
        QString error;
        if (!pdffile::Print(
                pdf, 1200, [this](QPagedPaintDevice& device) { return m_label.Print(device); }, &error))
            Say(QStringLiteral("the label could not be printed to \"%1\": %2").arg(pdf, error));
        return;
    }
    // Without a PDF target or a default printer, nothing is printed and only stderr says so.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        Say(QStringLiteral("no default printer; the label is not printed"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!m_label.Print(printer))
        Say(QStringLiteral("the label could not be printed"));
}

void LabelEditorWindow::showLabel()
{
    m_text->setText(m_label.text);
    // The place line shows the file's absolute path, or "(new label)" before any load, then X and
    // Y in millimetres.
    m_place->setText(QStringLiteral("%1  (%2 mm, %3 mm)")
                         .arg(m_label.fileName.isEmpty() ? QStringLiteral("(new label)") : m_label.fileName)
                         .arg(m_label.position.x())
                         .arg(m_label.position.y()));
}
