#pragma once

// How a job that links its data file instead of holding the data rebuilds
// the buffer it was saved with: the load that made that buffer (the file,
// its format, the range and the place in the buffer, word addressing,
// whether the buffer was cleared first) and the fill byte and size of the
// buffer it went into. Replayed into a buffer of its own, it gives the same
// bytes whatever fill value the loading station has.
//
// Nothing the job file says sets what is allocated: the buffer it asks for
// is checked against the job's device, and the data file is read only when
// it is a regular file no larger than that device's data can take in any
// format, once, and rebuilt from the bytes that were checked.

#include "qxbuffer/BufferFiles.h"

#include <QByteArray>
#include <QString>
#include <optional>

class DataBuffer;
class JobFile;

struct LinkedLoad
{
    QString path; // absolute
    qint32 type = 0;
    LoadOptions options;
    quint8 fill = 0xFF;
    qint64 size = 0;

    // Loads into staged, which it sizes and fills first; 0, or the buffer
    // library's code with error naming the fault. The first reads the file
    // at path; the second takes the file's bytes already read.
    qint32 Rebuild(DataBuffer& staged, QString& error) const;
    qint32 Rebuild(DataBuffer& staged, const QByteArray& fileBytes, QString& error) const;

    // Kept in the job's data pattern section beside the linked file's
    // identity.
    void Write(JobFile& job, const QString& section) const;

    // The load of a linked job whose device's buffer holds deviceBytes: a
    // buffer of at most that size, a range that starts in it, a format a job
    // links. A job saved before it kept its load: the whole file into a
    // buffer of the job's size and fill byte. None, with the reason, when
    // the job asks for anything else.
    static std::optional<LinkedLoad> FromJob(const JobFile& job, const QString& section, const QString& path,
                                             qint64 deviceBytes, QString& reason);

    // The largest data file a device of deviceBytes links: the largest the
    // engine loads for it in a text format (BufferFiles::MaxTextFileBytes),
    // so that every file a job could link loads back with it.
    static qint64 MaxFileBytes(qint64 deviceBytes);

    // The linked data file read once, within MaxFileBytes, and compared with
    // the size and SHA-256 the job recorded; its size is compared before it
    // is read, so a file of another size costs no reading.
    enum class FileCheck { Read, Unreadable, Changed };
    static FileCheck ReadFile(const JobFile& job, const QString& section, const QString& path, qint64 deviceBytes,
                              QByteArray& bytes, QString& reason);
};
