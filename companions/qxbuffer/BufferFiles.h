#pragma once

// Loading data files into the buffer and saving the buffer to files, as the
// engine's file members do it. A load is all or nothing: the whole file is
// read and checked first, and only a sound file changes the buffer. A save
// replaces the file only when all of it was written. Each call answers 0 or
// a non-zero code; LastErrorText() then names the file, the line (or fuse)
// and the fault. A file is read only as far as the device's buffer and the
// format allow (BoundedRead.h): a binary file's part that the load's window
// can place, a text file within MaxTextFileBytes; anything else is refused
// before it is read.

#include "DataBuffer.h"
#include "QXBufferExport.h"

#include <QDateTime>
#include <QString>

namespace boundedread {
class File;
}

namespace DataFileResult {
constexpr qint32 Ok = 0;
constexpr qint32 CannotOpen = 1;  // missing or unreadable file
constexpr qint32 Malformed = 2;   // the content breaks its format
constexpr qint32 Refused = 3;     // a format of the list the engine does not read or write
constexpr qint32 UnknownType = 4; // a code outside the list
constexpr qint32 NoBuffer = 5;    // no device selected, so no buffer
constexpr qint32 BadRange = 6;    // the range does not fit the buffer
constexpr qint32 CannotWrite = 7; // the file could not be written
} // namespace DataFileResult

struct QXBUFFER_EXPORT LoadOptions
{
    bool clear = true;    // fill the buffer with the fill byte first
    bool autoLow = false; // take the file's lowest address as the low
    quint32 low = 0;      // file addresses to take, in file units
    quint32 high = 0xFFFFFFFF;
    quint32 bufferAddress = 0;   // in bytes, where the data at low goes
    bool wordAddressing = false; // Intel and S-records: file addresses count 16-bit words
};

class QXBUFFER_EXPORT BufferFiles
{
public:
    // The format the engine detects (255).
    static constexpr qint32 kAutoType = 255;

    explicit BufferFiles(DataBuffer& buffer = DataBuffer::Instance())
        : m_buffer(buffer)
    {
    }

    qint32 LoadRange(const QString& path, qint32 type, const LoadOptions& options);
    // The same load from a file's bytes already read (name is the file's, for
    // the error text): what was checked of them is what is loaded.
    qint32 LoadRangeFrom(const QString& name, const QByteArray& bytes, qint32 type, const LoadOptions& options);
    // The whole file from address 0, into a cleared buffer.
    qint32 LoadAs(const QString& path, qint32 type, bool wordAddressing);
    // low and high are file addresses (words with word addressing); a format
    // that takes no range always writes the whole buffer.
    qint32 SaveRange(const QString& path, qint32 type, bool entire, quint32 low, quint32 high, bool wordAddressing);
    qint32 Save(const QString& path, qint32 type, bool wordAddressing);

    // A load its caller refuses for a reason of its own (the engine's: a
    // data file's secure note): the code, with the text as the error.
    qint32 Refuse(qint32 code, const QString& path, const QString& text) { return fail(code, path, 0, text); }

    QString LastErrorText() const { return m_error; }
    // The format of the last successful load (the detected one for 255).
    qint32 LoadedType() const { return m_loadedType; }

    // Detects the file's format and keeps its address range for the two
    // members below; a file that does not read gives the range 0 to 0.
    qint32 DetectFileType(const QString& path);
    quint32 AutoLowestAddress(bool wordAddressing) const;
    void GetAutoAddressRange(bool wordAddressing, quint32& low, quint32& high) const;

    // The most a text data file (Intel HEX, S-records, JEDEC) may hold for a
    // buffer of bufferBytes: 16 file bytes a buffer byte (an Intel record of
    // one data byte takes 15, an S3 record 18 with CR LF; the usual 16 or 32
    // bytes a record take under 3), and 1 MiB more for address records,
    // headers and notes, and for a small device's file that carries more.
    static constexpr qint64 kTextBytesPerBufferByte = 16;
    static constexpr qint64 kTextAllowance = qint64(1) << 20;
    static qint64 MaxTextFileBytes(qint64 bufferBytes);

    // 0 and an invalid date for a missing file.
    static qint64 FileSize(const QString& path);
    static QDateTime FileDate(const QString& path);

private:
    // What a load reads of a file: size bytes at data, the first at file
    // address base (a binary file may be read in part); fileSize is the
    // whole file's.
    struct Content
    {
        const char* data;
        qint64 size;
        quint64 base;
        qint64 fileSize;
    };
    qint32 openFile(const QString& path, boundedread::File& file);
    qint32 headType(const QString& path, const boundedread::File& file, qint32& type);
    qint32 fail(qint32 code, const QString& path, qint64 line, const QString& text);
    qint32 loadRange(const QString& path, qint32 type, const LoadOptions& options);
    qint32 loadData(const QString& path, const Content& content, qint32 type, const LoadOptions& options);
    qint32 detect(const QString& path);
    qint32 checkType(const QString& path, qint32 type);

    DataBuffer& m_buffer;
    QString m_error;
    qint32 m_loadedType = 0;
    // The file last detected: its range in byte and in word units.
    quint64 m_autoLow[2] = {0, 0};
    quint64 m_autoHigh[2] = {0, 0};
};
