#pragma once

// Backup copies of older Sealbook files, made before they are converted:
// "line4.qx" is kept as "line4_Backup.qx" beside it.

#include <QByteArray>
#include <QString>

namespace jobbackups {

// The backup name: "_Backup" before the last "." of the file's own name (a
// dot in a folder name does not count); a name without one gets "_Backup"
// at its end. "" for "".
QString MakeBackupName(const QString& file);

// Writes bytes (the job file as the load read it) as backup, atomically:
// the backup is whole or, on False with the reason in error, what was there
// before. The job file itself is not opened, so a file swapped in after the
// load (a FIFO, a link to a device) can neither block nor stand in for it.
// The backup is left writable by its owner.
bool WriteBackup(const QString& backup, const QByteArray& bytes, QString& error);

// What stands at a backup's name: nothing, a backup (a regular file), or
// something that is none (a FIFO, a device, a folder, a symbolic link), whose
// kind refusal then says.
enum class Present { None, Backup, Other };
Present WhatIsAt(const QString& backup, QString& refusal);

// True for a file its owner may not write, by its permission bits: the
// answer is the same for every user, root included, who could write it
// anyway.
bool IsReadOnly(const QString& file);

} // namespace jobbackups
