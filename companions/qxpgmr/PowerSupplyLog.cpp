#include "PowerSupplyLog.h"

#include <QDateTime>
#include <QDir>
#include "platform/FileAppender.h"
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace {

QString Volts(int millivolts)
{
    return QString::number(millivolts / 1000.0, 'f', 2);
}

} // namespace

bool PowerSupplyLog::SetFolder(const QString& folder, QString* reason)
{
    m_folder.clear();
    if (folder.isEmpty())
        return true;
    const QFileInfo info(folder);
    QString why;
    if (info.exists() && !info.isDir())
        why = QStringLiteral("it is not a folder");
    // When it cannot be made, its last step is tried again for the system's
    // reason.
    else if (!QDir().mkpath(folder) && ::mkdir(QFile::encodeName(folder).constData(), 0777) != 0)
        why = QStringLiteral("it cannot be made (%1)").arg(regularfile::SystemReason(errno));
    else if (!QFileInfo(folder).isWritable())
        why = QStringLiteral("the folder cannot be written");
    if (!why.isEmpty()) {
        if (reason)
            *reason = why;
        return false;
    }
    m_folder = folder;
    return true;
}

QString PowerSupplyLog::FilePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(FileName());
}

bool PowerSupplyLog::Append(const QDateTime& when, int site, const QString& operation, qint32 result, int vccMillivolts,
                            int vppMillivolts, int iccMilliamps, QString* reason) const
{
    if (!IsOn())
        return false;
    // Only the log's own regular file is appended to, never a FIFO, a
    // device or a link in the log's place; a line the disk took only in part
    // (a full disk) is cut off again, so that the next line starts a row of
    // its own.
    FileAppender file;
    QString why;
    const auto fail = [&] {
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.Open(FilePath(), why))
        return fail();
    const bool isNew = file.Size(why) == 0;
    QByteArray text;
    if (isNew)
        text += "Date,Time,Site,Operation,Result,VCC (V),VPP (V),ICC (mA)\r\n";
    // An operation name never holds a comma; one that did is quoted.
    QString name = operation;
    if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"')))
        name = QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    text += QStringList{when.date().toString(Qt::ISODate),
                        when.time().toString(QStringLiteral("HH:mm:ss.zzz")),
                        QString::number(site),
                        name,
                        QString::number(result),
                        Volts(vccMillivolts),
                        Volts(vppMillivolts),
                        QString::number(iccMilliamps)}
                .join(QLatin1Char(','))
                .toUtf8();
    text += "\r\n";
    return (file.Write(text, why, true) && file.Close(why)) || fail();
}
