/*
 * Names the backup copy of a job file, tells what stands at that name and whether it is read-only,
 * and writes the bytes whole before leaving the backup writable by its owner.
 */
#include "JobBackups.h"

#include "platform/RegularFile.h"
#include "platform/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace jobbackups {

QString MakeBackupName(const QString& file)
{
    if (file.isEmpty())
        return QString();
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // Also covers a name with no dot at all (dot -1): "dir.v2/line4" has its dot at 3 and slash at
    // 6, giving "dir.v2/line4_Backup".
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
    // The owner's write bit is added so that a later overwrite of this backup is not refused as
    // read-only.
    QFile::setPermissions(backup, QFile::permissions(backup) | QFileDevice::WriteOwner);
    return true;
}

Present WhatIsAt(const QString& backup, QString& refusal)
{
    struct stat st = {};
    // lstat, not stat, so that a symbolic link is judged as itself rather than as the file it
    // leads to.
    if (::lstat(QFile::encodeName(backup).constData(), &st) != 0) {
        if (errno == ENOENT)
            return Present::None;
        refusal = regularfile::SystemReason(errno);
        return Present::Other;
    }
    // An empty refusal for the entry's mode is what counts as a backup.
    refusal = regularfile::KindRefusal(st.st_mode);
    return refusal.isEmpty() ? Present::Backup : Present::Other;
}

bool IsReadOnly(const QString& file)
{
    const QFileInfo info(file);
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace jobbackups
