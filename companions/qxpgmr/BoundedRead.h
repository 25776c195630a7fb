#pragma once

// Reading a file the engine is named (a job, a linked data pattern) whole
// into memory, only when it is a regular file no larger than the caller's
// bound. A FIFO, a device (a link to /dev/zero) or a file larger than the
// bound is refused with its reason before anything is allocated for it, and
// the open never blocks: the engine never waits on a writer that does not
// come, nor reads without end.

#include <QByteArray>
#include <QString>

namespace boundedread {

// False, with the reason, when the file is not read; bytes is then empty.
bool Read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason);

} // namespace boundedread
