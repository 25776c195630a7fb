#include "BufferFiles.h"

#include "platform/BoundedRead.h"
#include "DataFileDetector.h"
#include "DataFileReader.h"
#include "DataFileWriter.h"
#include "FileTypeTable.h"
#include "LargeBlock.h"
#include "StagedData.h"
#include "platform/WholeFileWriter.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

QString Hex(quint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// What a load reads of a file: bytes in memory that huge pages can back
// (cheaper on a busy machine than a mapping faulted in a page at a time),
// and the file address of the first of them.
class FileBytes
{
public:
    // length bytes of file from offset, the address of the first.
    bool Read(const boundedread::File& file, qint64 offset, qint64 length, QString& why)
    {
        m_block.Allocate(size_t(length));
        if (!file.ReadAt(offset, reinterpret_cast<char*>(m_block.Data()), length, why))
            return false;
        m_size = length;
        m_base = quint64(offset);
        return true;
    }
    const char* Data() const { return m_block.Data() ? reinterpret_cast<const char*>(m_block.Data()) : ""; }
    qint64 Size() const { return m_size; }
    quint64 Base() const { return m_base; }

private:
    LargeBlock m_block;
    qint64 m_size = 0;
    quint64 m_base = 0;
};

quint32 Unit(qint32 type, bool wordAddressing)
{
    return wordAddressing && (type == 1 || type == 3) ? 2 : 1;
}

} // namespace

qint32 BufferFiles::fail(qint32 code, const QString& path, qint64 line, const QString& text)
{
    m_error = line > 0 ? QStringLiteral("%1: line %2: %3").arg(path).arg(line).arg(text)
                       : QStringLiteral("%1: %2").arg(path, text);
    return code;
}

qint32 BufferFiles::checkType(const QString& path, qint32 type)
{
    if (FileTypeTable::CanRead(type))
        return DataFileResult::Ok;
    const bool inList = type >= 0 && type < FileTypeTable::kCount;
    return fail(inList ? DataFileResult::Refused : DataFileResult::UnknownType, path, 0,
                FileTypeTable::RefusalText(type));
}

qint32 BufferFiles::LoadRange(const QString& path, qint32 type, const LoadOptions& options)
{
    // A file too large for memory is refused, never a crash of the engine.
    try {
        return loadRange(path, type, options);
    } catch (const std::bad_alloc&) {
        return fail(DataFileResult::CannotOpen, path, 0, QStringLiteral("there is not enough memory to read it"));
    }
}

qint64 BufferFiles::MaxTextFileBytes(qint64 bufferBytes)
{
    return kTextBytesPerBufferByte * std::max<qint64>(0, bufferBytes) + kTextAllowance;
}

qint32 BufferFiles::openFile(const QString& path, boundedread::File& file)
{
    QString why;
    if (file.Open(path, why))
        return DataFileResult::Ok;
    if (!QFileInfo::exists(path))
        why = QStringLiteral("no such file");
    return fail(DataFileResult::CannotOpen, path, 0, QStringLiteral("cannot be read (%1)").arg(why));
}

qint32 BufferFiles::headType(const QString& path, const boundedread::File& file, qint32& type)
{
    QByteArray head(qsizetype(std::min(file.Size(), DataFileDetector::kHeadSize)), Qt::Uninitialized);
    QString why;
    if (!file.ReadAt(0, head.data(), head.size(), why))
        return fail(DataFileResult::CannotOpen, path, 0, QStringLiteral("cannot be read (%1)").arg(why));
    type = DataFileDetector::Detect(head);
    return DataFileResult::Ok;
}

qint32 BufferFiles::loadRange(const QString& path, qint32 type, const LoadOptions& options)
{
    m_error.clear();
    boundedread::File file;
    if (const qint32 refused = openFile(path, file))
        return refused;
    // Only what the device and the format allow is read, and the format and
    // the buffer are checked before that.
    if (type == kAutoType) {
        if (const qint32 unread = headType(path, file, type))
            return unread;
    }
    if (const qint32 refused = checkType(path, type))
        return refused;
    if (m_buffer.Size() == 0)
        return fail(DataFileResult::NoBuffer, path, 0,
                    QStringLiteral("there is no buffer to load into (no device is selected)"));
    const qint64 size = file.Size();
    qint64 offset = 0;
    qint64 length = size;
    if (type == 0) {
        // A binary file's bytes are its addresses: only the window's part
        // that can land in the buffer is read, and one byte more, which the
        // placing refuses as data past the buffer's end.
        const qint64 first = options.autoLow ? 0 : qint64(options.low);
        const qint64 last = qint64(options.high) + 1;
        const qint64 room = std::max<qint64>(0, m_buffer.Size() - qint64(options.bufferAddress));
        offset = std::min(first, size);
        length = std::max<qint64>(0, std::min({last, size, first + room + 1}) - offset);
    } else if (size > MaxTextFileBytes(m_buffer.Size())) {
        return fail(DataFileResult::CannotOpen, path, 0,
                    QStringLiteral("cannot be read (it is larger (%1 bytes) than the %2 bytes allowed for the %3 "
                                   "format and a buffer of %4 bytes)")
                        .arg(size)
                        .arg(MaxTextFileBytes(m_buffer.Size()))
                        .arg(FileTypeTable::NameAt(type))
                        .arg(m_buffer.Size()));
    }
    FileBytes bytes;
    QString why;
    if (!bytes.Read(file, offset, length, why))
        return fail(DataFileResult::CannotOpen, path, 0, QStringLiteral("cannot be read (%1)").arg(why));
    return loadData(path, Content{bytes.Data(), bytes.Size(), bytes.Base(), size}, type, options);
}

qint32 BufferFiles::LoadRangeFrom(const QString& name, const QByteArray& bytes, qint32 type, const LoadOptions& options)
{
    m_error.clear();
    try {
        return loadData(name, Content{bytes.constData(), bytes.size(), 0, bytes.size()}, type, options);
    } catch (const std::bad_alloc&) {
        return fail(DataFileResult::CannotOpen, name, 0, QStringLiteral("there is not enough memory to read it"));
    }
}

qint32 BufferFiles::loadData(const QString& path, const Content& content, qint32 type, const LoadOptions& options)
{
    if (type == kAutoType)
        type = DataFileDetector::Detect(
            QByteArray::fromRawData(content.data, qsizetype(std::min(content.size, DataFileDetector::kHeadSize))));
    if (const qint32 refused = checkType(path, type))
        return refused;
    if (m_buffer.Size() == 0)
        return fail(DataFileResult::NoBuffer, path, 0,
                    QStringLiteral("there is no buffer to load into (no device is selected)"));

    const bool ranged = FileTypeTable::TakesRange(type);
    const quint32 unit = ranged ? Unit(type, options.wordAddressing) : 1;
    // A binary file may be given in part: its bytes from content.base.
    const auto read = [&](StagedData& staged, LoadFault& fault) {
        if (type == 0 && content.fileSize > 0)
            return DataFileReader::ReadBinary(content.data, content.size, staged, fault, content.base);
        return DataFileReader::Read(type, content.data, content.size, m_buffer.Size(), staged, fault);
    };
    StagedData staged(unit);
    LoadFault fault;
    if (!read(staged, fault))
        return fail(DataFileResult::Malformed, path, fault.line, fault.text);
    // A file that holds no data (an end record alone) is refused as an empty
    // one is: loading it would only clear the buffer. (A binary file's part
    // outside the window is empty as given, not as a file.)
    if (staged.IsEmpty() && type != 0)
        return fail(DataFileResult::Malformed, path, 0, QStringLiteral("the file is empty"));

    StagedData::Window window;
    if (ranged) {
        window.autoLow = options.autoLow;
        window.low = options.low;
        window.high = options.high;
        window.bufferAddress = options.bufferAddress;
        if (!options.autoLow && options.low > options.high)
            return fail(DataFileResult::BadRange, path, 0,
                        QStringLiteral("the lowest address %1 lies above the highest %2")
                            .arg(Hex(options.low), Hex(options.high)));
    }
    std::vector<StagedData::Placement> placements;
    if (!staged.Place(window, m_buffer.Size(), placements, fault)) {
        // The runs keep no lines: read the file once more for the one
        // that gave the byte at fault.
        StagedData probe(unit);
        probe.Probe(fault.position);
        LoadFault ignored;
        read(probe, ignored);
        return fail(DataFileResult::Malformed, path, probe.ProbedLine(), fault.text);
    }

    // Everything is checked: from here on the load cannot fail.
    if (options.clear)
        m_buffer.Clear();
    for (const StagedData::Placement& p : placements) {
        if (p.data)
            m_buffer.Write(p.target, p.data, p.length);
        else
            m_buffer.Fill(p.target, p.length, p.value);
    }
    m_loadedType = type;
    return DataFileResult::Ok;
}

qint32 BufferFiles::LoadAs(const QString& path, qint32 type, bool wordAddressing)
{
    LoadOptions options;
    options.wordAddressing = wordAddressing;
    return LoadRange(path, type, options);
}

qint32 BufferFiles::SaveRange(const QString& path, qint32 type, bool entire, quint32 low, quint32 high,
                              bool wordAddressing)
{
    m_error.clear();
    if (const qint32 refused = checkType(path, type))
        return refused;
    const qint64 size = m_buffer.Size();
    if (size == 0)
        return fail(DataFileResult::NoBuffer, path, 0,
                    QStringLiteral("there is no buffer to save (no device is selected)"));
    const quint32 unit = Unit(type, wordAddressing);
    qint64 first = 0;
    qint64 end = size;
    if (!entire && FileTypeTable::TakesRange(type)) {
        if (low > high)
            return fail(DataFileResult::BadRange, path, 0,
                        QStringLiteral("the lowest address %1 lies above the highest %2").arg(Hex(low), Hex(high)));
        first = qint64(low) * unit;
        end = (qint64(high) + 1) * unit;
        // The last word of an odd-sized buffer is written as its one byte.
        if (qint64(high) * unit >= size)
            return fail(DataFileResult::BadRange, path, 0,
                        QStringLiteral("the highest address %1 lies past the end of the buffer (%2 bytes)")
                            .arg(Hex(high))
                            .arg(size));
        end = std::min(end, size);
    }
    // Written beside the old file and put in its place only when complete.
    WholeFileWriter file(path);
    if (!file.Open())
        return fail(DataFileResult::CannotWrite, path, 0,
                    QStringLiteral("cannot be written (%1)").arg(file.ErrorString()));
    bool written = false;
    int writeErrno = 0;
    try {
        errno = 0;
        written = DataFileWriter::Write(type, m_buffer, first, end - first, unit, file.Device());
        writeErrno = errno;
    } catch (const std::bad_alloc&) {
        file.Cancel();
        return fail(DataFileResult::CannotWrite, path, 0, QStringLiteral("there is not enough memory to write it"));
    }
    // A write the device refused leaves its reason in the device, or in errno.
    if (!written)
        file.DeviceFailed(writeErrno);
    if (!file.Commit())
        return fail(DataFileResult::CannotWrite, path, 0,
                    QStringLiteral("cannot be written (%1)").arg(file.ErrorString()));
    return DataFileResult::Ok;
}

qint32 BufferFiles::Save(const QString& path, qint32 type, bool wordAddressing)
{
    return SaveRange(path, type, true, 0, 0, wordAddressing);
}

qint32 BufferFiles::DetectFileType(const QString& path)
{
    m_autoLow[0] = m_autoLow[1] = m_autoHigh[0] = m_autoHigh[1] = 0;
    // A detection tells no fault: the last load's or save's text stays.
    const QString error = m_error;
    qint32 type = 0;
    try {
        type = detect(path);
    } catch (const std::bad_alloc&) {
    }
    m_error = error;
    return type;
}

qint32 BufferFiles::detect(const QString& path)
{
    boundedread::File file;
    qint32 type = 0;
    if (openFile(path, file) != DataFileResult::Ok || headType(path, file, type) != DataFileResult::Ok)
        return 0;
    if (!FileTypeTable::CanRead(type))
        return type;
    const qint64 size = file.Size();
    StagedData staged(1);
    if (type == 0) {
        // A binary file holds data at every address: its size is its range,
        // and nothing of it needs reading.
        if (size > 0)
            staged.AddUniform(0, size, 0);
    } else {
        FileBytes bytes;
        QString why;
        LoadFault fault;
        if (size > MaxTextFileBytes(m_buffer.Size()) || !bytes.Read(file, 0, size, why)
            || !DataFileReader::Read(type, bytes.Data(), bytes.Size(), m_buffer.Size(), staged, fault))
            return type;
    }
    for (quint32 unit : {1u, 2u}) {
        quint64 low = 0, high = 0;
        if (staged.AddressRange(Unit(type, unit == 2), low, high)) {
            m_autoLow[unit - 1] = low;
            m_autoHigh[unit - 1] = high;
        }
    }
    return type;
}

quint32 BufferFiles::AutoLowestAddress(bool wordAddressing) const
{
    return quint32(m_autoLow[wordAddressing ? 1 : 0]);
}

void BufferFiles::GetAutoAddressRange(bool wordAddressing, quint32& low, quint32& high) const
{
    low = quint32(m_autoLow[wordAddressing ? 1 : 0]);
    high = quint32(std::min<quint64>(m_autoHigh[wordAddressing ? 1 : 0], 0xFFFFFFFF));
}

qint64 BufferFiles::FileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

QDateTime BufferFiles::FileDate(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.lastModified() : QDateTime();
}
