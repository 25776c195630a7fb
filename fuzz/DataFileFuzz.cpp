// Data files: the detection of the format, and each reader (binary, Intel
// HEX, JEDEC, S-records) with the placement of what it read into a buffer of
// 1 MiB; then the same load as the engine makes it, from a file. The first
// byte picks the reader (its low two bits; 0x10: word addressing) and the
// file's kind (its top three bits): the input's tail as a regular file, a
// FIFO, a link to /dev/zero, a directory, a sparse file larger than the
// format allows for the buffer, or (5) the tail as a file loaded in a window
// that its first nine bytes give (low, high, buffer address: 24 bits each).
// A file load reads only what the buffer and the format allow and loads just
// what the same bytes load from memory; a file of any other kind is refused
// and the buffer kept.

#include "FuzzSupport.h"

#include "BufferFiles.h"
#include "DataBuffer.h"
#include "DataFileDetector.h"
#include "DataFileReader.h"
#include "StagedData.h"

#include <QDir>
#include <vector>

namespace {

constexpr qint64 kBufferSize = qint64(1) << 20;

// The files of the kinds that are not the input's own, made once.
QString Special(int kind)
{
    static const QString folder = [] {
        const QString path = fuzz::Folder().filePath(QStringLiteral("folder.hex"));
        QDir().mkpath(path);
        return path;
    }();
    static const QString large =
        fuzz::SparseFile(QStringLiteral("large.hex"), BufferFiles::MaxTextFileBytes(kBufferSize) + 1);
    return kind == 1 ? fuzz::Fifo() : kind == 2 ? fuzz::LinkToDevZero() : kind == 3 ? folder : large;
}

quint32 Bits24(const uint8_t* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16;
}

// The same load from the file and from its bytes in memory: alike.
void LoadFromFile(const uint8_t* data, size_t size)
{
    const qint32 type = data[0] % 4;
    const int kind = data[0] >> 5;
    LoadOptions options;
    options.wordAddressing = (data[0] & 0x10) != 0;
    const uint8_t* file = data + 1;
    size_t length = size - 1;
    if (kind == 5) {
        if (length < 9)
            return;
        options.low = Bits24(file);
        options.high = Bits24(file + 3);
        options.bufferAddress = Bits24(file + 6);
        file += 9;
        length -= 9;
    }
    DataBuffer buffer;
    buffer.SetFillByte(0x5A);
    buffer.Resize(kBufferSize);
    BufferFiles files(buffer);
    if (kind != 0 && kind != 5) {
        const quint64 revision = buffer.Revision();
        fuzz::Check(files.LoadRange(Special(kind), type, options) != DataFileResult::Ok,
                    "a FIFO, a device, a directory or an oversized file was loaded");
        fuzz::Check(buffer.Revision() == revision, "a refused load changed the buffer");
        return;
    }
    const QString path = fuzz::WriteInput(QStringLiteral("pattern.dat"), file, length);
    const qint32 fromFile = files.LoadRange(path, type, options);
    const QByteArray loaded = buffer.Bytes(0, kBufferSize);
    DataBuffer memory;
    memory.SetFillByte(0x5A);
    memory.Resize(kBufferSize);
    BufferFiles inMemory(memory);
    const qint32 fromBytes = inMemory.LoadRangeFrom(
        path, QByteArray::fromRawData(reinterpret_cast<const char*>(file), qsizetype(length)), type, options);
    fuzz::Check(fromFile == fromBytes, "a file loads otherwise than its bytes");
    fuzz::Check(loaded == memory.Bytes(0, kBufferSize), "a file fills the buffer otherwise than its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    if (size < 1)
        return 0;
    LoadFromFile(data, size);
    if (data[0] >> 5 != 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qint64 length = qint64(size - 1);
    DataFileDetector::Detect(QByteArray::fromRawData(text, qsizetype(length)));

    const qint32 type = data[0] % 4;
    StagedData staged(data[0] & 0x10 ? 2 : 1);
    LoadFault fault;
    if (length == 0 || !DataFileReader::Read(type, text, length, kBufferSize, staged, fault))
        return 0;
    quint64 low = 0, high = 0;
    staged.AddressRange(1, low, high);
    StagedData::Window window;
    window.autoLow = true;
    std::vector<StagedData::Placement> placements;
    if (!staged.Place(window, kBufferSize, placements, fault))
        return 0;
    DataBuffer buffer;
    buffer.Resize(kBufferSize);
    for (const StagedData::Placement& p : placements) {
        fuzz::Check(p.target >= 0 && p.target + p.length <= kBufferSize, "a placement lies outside the buffer");
        if (p.data)
            buffer.Write(p.target, p.data, p.length);
        else
            buffer.Fill(p.target, p.length, p.value);
    }
    return 0;
}
