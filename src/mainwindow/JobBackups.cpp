#include "JobBackups.h"

#include "platform/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>

namespace jobbackups {

QString MakeBackupName(const QString& file)
{
    if (file.isEmpty())
        return QString();
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return file + QStringLiteral("_Backup");
    return file.left(dot) + QStringLiteral("_Backup") + file.mid(dot);
}

bool WriteBackup(const QString& backup, const QByteArray& bytes, QString& error)
{
    // A read-only backup the operator chose to overwrite is replaced, not
    // written into: the new file is written beside it and renamed over it.
    if (!WholeFileWriter::Save(backup, bytes, &error))
        return false;
    QFile::setPermissions(backup, QFile::permissions(backup) | QFileDevice::WriteOwner);
    return true;
}

bool IsReadOnly(const QString& file)
{
    const QFileInfo info(file);
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace jobbackups
