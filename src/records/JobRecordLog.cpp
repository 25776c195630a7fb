#include "JobRecordLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include "platform/FileAppender.h"

QString JobRecordLog::FilePath(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(kFileName));
}

bool JobRecordLog::Append(const QString& folder, const QByteArray& header, const QByteArray& line, QString* error)
{
    const QString path = FilePath(folder);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };

    // No lock is taken: each row is one append, which the system keeps
    // whole among the rows of other stations sharing the folder, and no other
    // process holding a lock on the log makes the station wait. A new log is
    // put in place with its header and first row together, so no other
    // station's row comes before the header; nothing else is made beside the
    // log (a shared folder may let a station write the log but not create
    // files). A FIFO, a device or a link in the log's place is refused at
    // once, never waited on or written through.
    QString reason;
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) {
        switch (FileAppender::CreateHolding(path, header + line, reason)) {
        case FileAppender::Made::Created: return true;
        case FileAppender::Made::Failed: return fail(reason);
        case FileAppender::Made::Exists: break;
        }
    }
    FileAppender log;
    if (!log.Open(path, reason))
        return fail(reason);
    const qint64 size = log.Size(reason);
    if (size < 0)
        return fail(reason);
    // A partial row would break every row after it: the appender cuts it
    // back.
    if (!log.Write(size == 0 ? header + line : line, reason, true) || !log.Close(reason))
        return fail(reason);
    return true;
}
