// The load of a job that links its data file, with its file: the job's data
// pattern values (before the seal: the input is sealed here) and the data
// file beside it, which the first byte makes a regular file of the input's
// tail, a FIFO, a link to /dev/zero or a file larger than the device's data
// can take. Whatever the job asks, nothing past the device's buffer is
// allocated or read, and the rebuilt buffer is the device's size at most.
//
// Input: kind byte, job body text, a NUL, the data file's bytes.

#include "FuzzSupport.h"

#include "JobFile.h"
#include "LinkedLoad.h"

#include "DataBuffer.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

constexpr qint64 kDeviceBytes = 64 * 1024;

// The data files of the kinds that are not the input's own, made once.
QString Special(int kind)
{
    static const QString large =
        fuzz::SparseFile(QStringLiteral("large.bin"), LinkedLoad::MaxFileBytes(kDeviceBytes) + 1);
    return kind == 1 ? fuzz::Fifo() : kind == 2 ? fuzz::LinkToDevZero() : large;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    if (size < 2)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int kind = data[0] % 4;
    const qsizetype split = input.indexOf('\0');
    const QByteArray body = split < 0 ? input : input.left(split);
    const QByteArray fileBytes = split < 0 ? QByteArray() : input.mid(split + 1);

    QString reason;
    std::optional<JobFile> job = JobFile::Parse(JobFile::Sealed("TarvoJob 1\n" + body, JobFile::kOldVersion), reason);
    if (!job)
        return 0;
    const QString section = QStringLiteral("DataPattern");
    QString path;
    if (kind == 0) {
        path = fuzz::WriteInput(QStringLiteral("pattern.bin"), reinterpret_cast<const uint8_t*>(fileBytes.constData()),
                                size_t(fileBytes.size()));
        // The recorded identity fits the file, so the load goes on to be
        // rebuilt, unless the input names its own.
        if (!job->Value(section, QStringLiteral("LinkedSize")))
            job->Set(section, QStringLiteral("LinkedSize"), QString::number(fileBytes.size()));
        if (!job->Value(section, QStringLiteral("LinkedSha256")))
            job->Set(section, QStringLiteral("LinkedSha256"),
                     QString::fromLatin1(QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex()));
    } else {
        path = Special(kind);
    }

    const std::optional<LinkedLoad> load = LinkedLoad::FromJob(*job, section, path, kDeviceBytes, reason);
    if (!load)
        return 0;
    fuzz::Check(load->size > 0 && load->size <= kDeviceBytes, "a linked load larger than the device was taken");
    QByteArray bytes;
    const LinkedLoad::FileCheck check = LinkedLoad::ReadFile(*job, section, path, kDeviceBytes, bytes, reason);
    fuzz::Check(kind == 0 || check == LinkedLoad::FileCheck::Unreadable, "a FIFO, device or oversized file was read");
    fuzz::Check(bytes.size() <= LinkedLoad::MaxFileBytes(kDeviceBytes), "more was read than the device's data takes");
    if (check != LinkedLoad::FileCheck::Read)
        return 0;
    DataBuffer staged;
    QString error;
    if (load->Rebuild(staged, bytes, error) != 0)
        return 0;
    fuzz::Check(staged.Size() == load->size, "the rebuilt buffer is not the size the load was checked for");
    return 0;
}
