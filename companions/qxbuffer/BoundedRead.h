#pragma once

// The one way the engine and the buffer library read a file they are named
// (a data pattern, its secure note, a job, a linked load): only a regular
// file, opened without blocking, and never more of it than the caller's
// bound. A FIFO, a directory, a device (a link to /dev/zero) or a file
// larger than the bound is refused with its reason before anything is
// allocated for it, so no file stalls the station or fills its memory.

#include "QXBufferExport.h"

#include <QByteArray>
#include <QString>

namespace boundedread {

// An open regular file, read in the parts its caller asks for.
class QXBUFFER_EXPORT File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False, with the reason, when the path names no regular file or it
    // cannot be opened; nothing is read.
    bool Open(const QString& path, QString& reason);
    // The size the file had when it was opened.
    qint64 Size() const { return m_size; }
    // Exactly length bytes from offset into out; false, with the reason, when
    // fewer come (the file was cut while it was read) or reading fails.
    bool ReadAt(qint64 offset, char* out, qint64 length, QString& reason) const;
    // True when nothing lies past end: the file did not grow while it was
    // read.
    bool EndsAt(qint64 end) const;

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

// The whole file when it holds at most maxBytes; false, with the reason,
// when it is not read (bytes is then empty). A file that changed while it
// was read is refused too.
QXBUFFER_EXPORT bool Read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& reason);

} // namespace boundedread
