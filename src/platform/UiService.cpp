#include "UiService.h"

#include "BoxSpan.h"
#include "PrintTarget.h"
#include "QtUiService.h"
#include "ScriptedUiService.h"

#include "BoundedRead.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <iterator>

namespace vb {

QList<int> ButtonAnswers(int buttons)
{
    // Indexed by the button set (the low bits of the buttons value).
    static const QList<int> kSets[] = {
        {vbOK},                       // vbOKOnly
        {vbOK, vbCancel},             // vbOKCancel
        {vbAbort, vbRetry, vbIgnore}, // vbAbortRetryIgnore
        {vbYes, vbNo, vbCancel},      // vbYesNoCancel
        {vbYes, vbNo},                // vbYesNo
        {vbRetry, vbCancel},          // vbRetryCancel
    };
    const int set = buttons & 0x0F;
    return set < int(std::size(kSets)) ? kSets[set] : kSets[vbOKOnly];
}

int DefaultAnswer(int buttons)
{
    const QList<int> answers = ButtonAnswers(buttons);
    const int index = (buttons & 0x300) >> 8; // vbDefaultButton2 = 256, vbDefaultButton3 = 512
    // A default button the set does not have falls back to the first button.
    return index < answers.size() ? answers.at(index) : answers.first();
}

int CancelAnswer(int buttons)
{
    const QList<int> answers = ButtonAnswers(buttons);
    for (const int answer : {vbCancel, vbNo, vbAbort})
        if (answers.contains(answer))
            return answer;
    return answers.first();
}

} // namespace vb

namespace {

std::unique_ptr<UiService>& Installed()
{
    static std::unique_ptr<UiService> service;
    return service;
}

// The script of a station run: one answer per line. A final line end adds no
// answer; an empty line in between is an empty answer (an empty input text).
QStringList ReadScript(const QString& path)
{
    constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;
    // /dev/null is the script of no answers.
    if (path == QLatin1String("/dev/null"))
        return {};
    QByteArray bytes;
    QString reason;
    if (!boundedread::Read(path, kMaxScriptBytes, bytes, reason)) {
        qWarning("TARVO_UI_SCRIPT: cannot read %s (%s); every box takes its default answer", qPrintable(path),
                 qPrintable(reason));
        return {};
    }
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

std::unique_ptr<UiService> CreateDefault()
{
    const QString script = qEnvironmentVariable("TARVO_UI_SCRIPT");
    const QString log = qEnvironmentVariable("TARVO_UI_LOG");
    if (!script.isEmpty()) {
        auto scripted =
            std::make_unique<ScriptedUiService>(ReadScript(script), ScriptedUiService::WhenExhausted::DefaultAnswer);
        scripted->SetLogFile(log);
        return scripted;
    }
    auto qt = std::make_unique<QtUiService>();
    qt->SetLogFile(log);
    qt->SetReportOpenBoxes(qEnvironmentVariableIsSet("TARVO_REPORT_SHOWN"));
    return qt;
}

} // namespace

UiService& Ui()
{
    std::unique_ptr<UiService>& service = Installed();
    if (!service)
        service = CreateDefault();
    return *service;
}

std::unique_ptr<UiService> SetUi(std::unique_ptr<UiService> service)
{
    std::unique_ptr<UiService> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

bool UiService::ShowPrinter(const QString& title)
{
    const std::unique_ptr<PrintTarget> target = CreatePrintTarget();
    return target && ShowPrinter(*target, PrintDialogRequest{title, false});
}

QString QtFileFilter(const QString& commonDialogFilter)
{
    const QStringList parts = commonDialogFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    }
    return filters.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString& path, const QString& extension, const QString& filter)
{
    if (path.isEmpty() || extension.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('.')))
        return path;
    const QFileInfo info(path);
    if (info.isDir())
        return path;
    // The dialog's types: its default extension and each "*.ext" of its
    // filter ("*" alone names no type).
    QStringList types{extension};
    static const QRegularExpression kPattern(QStringLiteral("\\*\\.([^\\s;()*?]+)"));
    for (auto match = kPattern.globalMatch(filter); match.hasNext();)
        types << match.next().captured(1);
    // Only the file's own name counts: a "." in a folder name is no extension.
    const QString name = info.fileName();
    for (const QString& type : std::as_const(types)) {
        if (name.endsWith(QLatin1Char('.') + type, Qt::CaseInsensitive))
            return path;
    }
    return path + QLatin1Char('.') + extension;
}

QString UiService::GetSaveFileName(const FileDialogRequest& request)
{
    return WithDefaultExtension(AskSaveFileName(request), request.defaultExtension, request.filter);
}

bool Attended()
{
    return BoxSpan::UnattendedNow() == nullptr;
}
