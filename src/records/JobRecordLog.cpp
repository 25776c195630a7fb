#include "JobRecordLog.h"

#include <QDir>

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

    // The lock is taken on the open log itself: several stations sharing a
    // folder queue up for their one append each, and nothing is made beside
    // the log (a shared folder may let a station write the log but not
    // create files). A FIFO or a device in the log's place is refused at
    // once, never waited on.
    FileAppender log;
    QString reason;
    if (!log.Open(path, reason) || !log.Lock(reason))
        return fail(reason);
    const qint64 size = log.Size(reason);
    if (size < 0)
        return fail(reason);
    // A partial line would break every row after it: the appender cuts it
    // back.
    if (!log.Write(size == 0 ? header + line : line, reason) || !log.Close(reason))
        return fail(reason);
    return true;
}
