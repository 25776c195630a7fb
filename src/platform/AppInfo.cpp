#include "AppInfo.h"

#include "LockFile.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

bool gbChiseloEdition = false;
QString gUserName;

namespace appinfo {

namespace {

QString& TitleOverride()
{
    static QString title;
    return title;
}

// argv[0] as the program was invoked. A link named "chiselo" to the program
// must run as Chiselo, so the invoked name counts, not the resolved file.
QString InvokedName()
{
    if (QCoreApplication::instance()) {
        const QStringList arguments = QCoreApplication::arguments();
        if (!arguments.isEmpty() && !arguments.first().isEmpty())
            return arguments.first();
    }
    // The kernel tells a size of 0 for this file, so it is read as far as
    // the first name needs (a path of any length the system takes), through
    // the layer's open like every other file.
    QString reason;
    if (const int fd = regularfile::Open(QStringLiteral("/proc/self/cmdline"), O_RDONLY, 0, reason); fd >= 0) {
        QByteArray all(PATH_MAX + 1, '\0');
        ssize_t got = -1;
        do
            got = ::read(fd, all.data(), size_t(all.size()));
        while (got < 0 && errno == EINTR);
        ::close(fd);
        const QByteArray argv0 = got > 0 ? all.left(all.indexOf('\0')) : QByteArray();
        if (!argv0.isEmpty())
            return QString::fromLocal8Bit(argv0);
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool NeedsQuotes(const QString& argument)
{
    return argument.isEmpty() || argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('"'));
}

} // namespace

QString UserName()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString ExeName()
{
    return QFileInfo(InvokedName()).fileName();
}

QString ApplicationTitle()
{
    if (!TitleOverride().isEmpty())
        return TitleOverride();
    QString title = ExeName();
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

void SetApplicationTitleForTests(const QString& title)
{
    TitleOverride() = title;
}

QString ProgramFolder()
{
    // The real file's folder: the plug-ins lie beside it, also when the
    // program was started through a link.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QString RawCommandLine(const QStringList& arguments)
{
    QStringList parts;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!NeedsQuotes(argument)) {
            parts.append(argument);
            continue;
        }
        // Each double quote toggles the parser's quoting: a quote of the
        // argument is written twice, so that its blanks stay quoted and the
        // argument stays one token. (The parser drops every double quote.)
        QString quoted = argument;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}

QString RawCommandLine()
{
    return RawCommandLine(QCoreApplication::arguments());
}

StartMode GetStartMode(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments.at(i).compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0)
            return StartMode::Automation;
    return StartMode::Standalone;
}

StartMode GetStartMode()
{
    return GetStartMode(QCoreApplication::arguments());
}

SingleInstance::SingleInstance(const QString& name, const QString& lockFolder)
{
    QString folder = lockFolder.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : lockFolder;
    QString file = name;
    if (lockFolder.isEmpty() && (folder.isEmpty() || !QFileInfo(folder).isDir())) {
        // The temporary folder is every user's: the lock is this user's
        // alone, so another user's station never stops this one.
        folder = QDir::tempPath();
        file += u'-' + QString::number(::getuid());
    }
    m_path = QDir(folder).filePath(file + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire()
{
    if (!m_lock)
        m_lock = std::make_unique<LockFile>(m_path);
    const LockFile::Result result = m_lock->TryTake();
    m_heldElsewhere = result == LockFile::Result::HeldElsewhere;
    return result == LockFile::Result::Taken;
}

QString SingleInstance::RefusalReason() const
{
    return m_lock && !m_heldElsewhere && !m_lock->Held() ? m_lock->Reason() : QString();
}

QString SingleInstance::LockFilePath() const
{
    return m_path;
}

} // namespace appinfo
