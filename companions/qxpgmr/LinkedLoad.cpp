/*
 * Records how a data file was loaded into the engine's buffer (format, fill byte, buffer size and
 * range options) as nine numeric entries of a job section. It reads them back, checked against the
 * device's buffer size, and replays the load into a staged DataBuffer through BufferFiles. Jobs
 * saved without these entries fall back to older Options keys and a whole-file load. ReadFile
 * confirms that the linked file is the one the job saved by comparing its size and SHA-256 with
 * the job's LinkedSize and LinkedSha256 entries, before Rebuild is given its bytes.
 */
#include "LinkedLoad.h"

#include "platform/BoundedRead.h"
#include "JobFile.h"

#include "qxbuffer/DataBuffer.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

// The position of each key is its index in the values arrays of Write and FromJob: 0 type, 1 fill,
// 2 size, 3 clear, 4 auto low, 5 low, 6 high, 7 buffer address, 8 word addressing.
const char* const kKeys[] = {"LoadType", "LoadFill", "LoadSize",          "LoadClear",         "LoadAutoLow",
                             "LoadLow",  "LoadHigh", "LoadBufferAddress", "LoadWordAddressing"};

// The formats the engine reads back exactly as written, the only ones a job
// links.
bool Linkable(qint64 type)
{
    return type == 0 || type == 1 || type == 3;
}

} // namespace

qint32 LinkedLoad::Rebuild(DataBuffer& staged, QString& error) const
{
    // Sets the fill byte, empties the buffer and regrows it to the load's size, then loads the
    // linked file's range into it. The code and error text are those BufferFiles reports.
    staged.SetFillByte(fill);
    staged.Resize(0);
    staged.Resize(size);
    BufferFiles files(staged);
    const qint32 code = files.LoadRange(path, type, options);
    error = files.LastErrorText();
    return code;
}

// The same steps, but from bytes the caller has already read, such as those ReadFile checked.
qint32 LinkedLoad::Rebuild(DataBuffer& staged, const QByteArray& fileBytes, QString& error) const
{
    staged.SetFillByte(fill);
    staged.Resize(0);
    staged.Resize(size);
    BufferFiles files(staged);
    const qint32 code = files.LoadRangeFrom(path, fileBytes, type, options);
    error = files.LastErrorText();
    return code;
}

void LinkedLoad::Write(JobFile& job, const QString& section) const
{
    const quint64 values[] = {quint64(type),         fill,        quint64(size), options.clear,
                              options.autoLow,       options.low, options.high,  options.bufferAddress,
                              options.wordAddressing};
    // Each value is written as a decimal number under the key with the same index.
    for (size_t i = 0; i < std::size(kKeys); ++i)
        job.Set(section, QString::fromLatin1(kKeys[i]), QString::number(values[i]));
}

std::optional<LinkedLoad> LinkedLoad::FromJob(const JobFile& job, const QString& section, const QString& path,
                                              qint64 deviceBytes, QString& reason)
{
    const auto flag = [](quint64 v) { return v != 0; };
    // Parses a key's text as an unsigned decimal. A missing key parses the fallback instead, so
    // the empty fallback used below makes ok false.
    const auto number = [&](const QString& sectionName, const char* key, const char* fallback, bool& ok) {
        const std::optional<QString> text = job.Value(sectionName, QString::fromLatin1(key));
        ok = false;
        return text ? text->toULongLong(&ok) : QByteArray(fallback).toULongLong(&ok);
    };
    LinkedLoad load;
    load.path = path;
    quint64 values[std::size(kKeys)] = {};
    bool kept = true;
    // The kept form is used only when all nine keys are present; one missing key sends the job to
    // the older keys.
    for (size_t i = 0; i < std::size(kKeys) && kept; ++i)
        kept = job.Value(section, QString::fromLatin1(kKeys[i])).has_value();
    if (kept) {
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            bool ok = false;
            // A present key that is not an unsigned decimal refuses the job and is named in the
            // reason.
            values[i] = number(section, kKeys[i], "", ok);
            if (!ok) {
                reason = QStringLiteral("its linked load's %1 is damaged").arg(QString::fromLatin1(kKeys[i]));
                return std::nullopt;
            }
        }
    } else {
        // A job saved before it kept its load: the whole file into a buffer
        // of the job's fill byte and size.
        const QString options = QStringLiteral("Options");
        bool ok[4] = {};
        values[0] = number(options, "DataFileTypeCode", "0", ok[0]);
        values[8] = number(options, "WordAddressing", "0", ok[1]);
        values[1] = number(options, "DefaultBufferByte", "255", ok[2]);
        values[2] = number(section, "Size", "0", ok[3]);
        values[3] = 1;
        values[6] = 0xFFFFFFFFull;
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3]) {
            reason = QStringLiteral("its data pattern's format, fill or size is damaged");
            return std::nullopt;
        }
    }
    // The device decides how large a buffer is: the job only names one.
    if (values[2] == 0 || values[2] > quint64(deviceBytes)) {
        // A size of 0 is refused, and so is any size larger than the device's buffer: a job asking
        // for 131072 bytes on a 65536-byte device fails here.
        reason = QStringLiteral("its linked load asks for a buffer of %1 bytes, and the device's holds %2")
                     .arg(values[2])
                     .arg(deviceBytes);
        return std::nullopt;
    }
    // Only formats 0, 1 and 3 pass, the fill must fit a byte, low and high must fit 32 bits, and
    // the buffer address must lie inside the buffer: with a size of 0x10000, address 0xFFFF passes
    // and 0x10000 fails.
    if (!Linkable(qint64(values[0])) || values[1] > 0xFF || values[5] > 0xFFFFFFFFull || values[6] > 0xFFFFFFFFull
        || values[7] >= values[2]) {
        reason = QStringLiteral("its linked load names a format, fill byte, range or place the engine does not link");
        return std::nullopt;
    }
    load.type = qint32(values[0]);
    load.fill = quint8(values[1]);
    load.size = qint64(values[2]);
    load.options.clear = flag(values[3]);
    load.options.autoLow = flag(values[4]);
    load.options.low = quint32(values[5]);
    load.options.high = quint32(values[6]);
    load.options.bufferAddress = quint32(values[7]);
    load.options.wordAddressing = flag(values[8]);
    return load;
}

qint64 LinkedLoad::MaxFileBytes(qint64 deviceBytes)
{
    return BufferFiles::MaxTextFileBytes(deviceBytes);
}

LinkedLoad::FileCheck LinkedLoad::ReadFile(const JobFile& job, const QString& section, const QString& path,
                                           qint64 deviceBytes, QByteArray& bytes, QString& reason)
{
    // On every return other than Read, bytes is left empty, so a caller never keeps part of a
    // file.
    bytes.clear();
    boundedread::File file;
    if (!file.Open(path, reason))
        return FileCheck::Unreadable;
    const qint64 size = file.Size();
    const qint64 bound = MaxFileBytes(deviceBytes);
    if (size > bound) {
        reason = QStringLiteral("it is larger (%1 bytes) than the %2 bytes it may hold").arg(size).arg(bound);
        return FileCheck::Unreadable;
    }
    // The size the job kept is compared before anything is read: a file of
    // another size has changed, whatever it holds.
    const auto changed = [&] {
        bytes.clear();
        reason = QStringLiteral("it has changed since the job was saved");
        return FileCheck::Changed;
    };
    // Compared as text: a missing LinkedSize gives "" and so counts as changed, and a stored
    // "0100" does not match a size of 100.
    if (QString::number(size) != job.ValueOr(section, QStringLiteral("LinkedSize")))
        return changed();
    try {
        bytes.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        reason = QStringLiteral("there is not enough memory to read it");
        return FileCheck::Unreadable;
    }
    if (!file.ReadAt(0, bytes.data(), size, reason)) {
        bytes.clear();
        return FileCheck::Unreadable;
    }
    // A file that grew while it was read counts as changed.
    if (!file.EndsAt(size))
        return changed();
    // toHex gives lowercase, so LinkedSha256 must be stored in lowercase to match.
    if (QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
        != job.ValueOr(section, QStringLiteral("LinkedSha256")))
        return changed();
    return FileCheck::Read;
}
