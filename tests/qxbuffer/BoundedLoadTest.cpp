// A data file is read only as far as the device's buffer and its format
// allow: a huge file, a FIFO, a directory or a device is refused at once,
// with its reason, without its size in memory and with the buffer as it was;
// a file legitimately larger than the buffer (a binary image loaded in part,
// a text file of short records) still loads.
#include "BufferTestSupport.h"

#include "BufferFiles.h"
#include "DataBuffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace buffertest;

namespace {

constexpr qint64 kDeviceBytes = 64 * 1024; // an AM27C512
constexpr qint64 kGiB = qint64(1) << 30;

// A file of size bytes that costs no disk: a hole, read back as zeros,
// after head.
void SparseFile(const QString& path, qint64 size, const QByteArray& head = QByteArray())
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(head), head.size());
    ASSERT_TRUE(file.resize(size));
}

// An Intel HEX file of one data byte a record over the bytes, the longest
// a tool writes for them.
QByteArray OneByteRecords(const QByteArray& bytes)
{
    QByteArray text;
    for (qsizetype a = 0; a < bytes.size(); ++a) {
        const quint8 record[] = {1, quint8(a >> 8), quint8(a), 0, quint8(bytes[a])};
        quint8 sum = 0;
        for (quint8 b : record)
            sum += b;
        text += ':' + QByteArray(reinterpret_cast<const char*>(record), 5).toHex().toUpper()
            + QByteArray(1, char(quint8(-sum))).toHex().toUpper() + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

class BoundedLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_buffer.SetFillByte(0xEE);
        m_buffer.Resize(kDeviceBytes);
        std::mt19937 rng(7);
        m_before = RandomBytes(kDeviceBytes, rng);
        m_buffer.Write(0, reinterpret_cast<const quint8*>(m_before.constData()), m_before.size());
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Runs the call and answers how far the process's peak memory rose
    // (KiB), and in ms how long it took.
    static qint64 PeakRise(const std::function<void()>& call, qint64& ms)
    {
        const bool reset = ResetPeakMemory();
        const qint64 before = StatusKiB("VmRSS");
        QElapsedTimer clock;
        clock.start();
        call();
        ms = clock.elapsed();
        return reset ? StatusKiB("VmHWM") - before : 0;
    }

    QTemporaryDir m_dir;
    DataBuffer m_buffer;
    BufferFiles m_files{m_buffer};
    QByteArray m_before;
};

TEST_F(BoundedLoadTest, AFileOfAnyKindOrSizeIsRefusedAtOnceWithItsReasonAndTheBufferKept)
{
    const QByteArray hexHead(":0400000001020304F2\n");
    SparseFile(Path("huge.hex"), kGiB, hexHead);
    SparseFile(Path("huge.bin"), kGiB);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.hex")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(Path("folder.hex")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.bin")));
    const struct
    {
        const char* name;
        QString path;
        qint32 type;
        qint32 code;
        const char* why;
    } cases[] = {
        {"1 GiB Intel HEX", Path("huge.hex"), 1, DataFileResult::CannotOpen,
         "it is larger (1073741824 bytes) than the 2097152 bytes allowed for the Intel Hex format and a buffer of "
         "65536 bytes"},
        {"1 GiB S-records", Path("huge.hex"), 3, DataFileResult::CannotOpen, "it is larger (1073741824 bytes)"},
        {"1 GiB JEDEC", Path("huge.hex"), 2, DataFileResult::CannotOpen, "it is larger (1073741824 bytes)"},
        {"1 GiB, its format detected", Path("huge.hex"), BufferFiles::kAutoType, DataFileResult::CannotOpen,
         "it is larger (1073741824 bytes)"},
        // Only what fits, and a byte more, is read of a binary file.
        {"1 GiB binary", Path("huge.bin"), 0, DataFileResult::Malformed,
         "the data for address 0x10000 lies past the end of the buffer (65536 bytes)"},
        {"a FIFO", Path("fifo.hex"), 1, DataFileResult::CannotOpen, "it is not a regular file (it is a FIFO)"},
        {"a directory", Path("folder.hex"), 1, DataFileResult::CannotOpen,
         "it is not a regular file (it is a directory)"},
        {"a link to /dev/zero", Path("zero.bin"), 0, DataFileResult::CannotOpen,
         "it is not a regular file (it is a character device)"},
        {"/dev/null", QStringLiteral("/dev/null"), BufferFiles::kAutoType, DataFileResult::CannotOpen,
         "it is not a regular file (it is a character device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint32 code = 0;
        qint64 ms = 0;
        const qint64 rise = PeakRise([&] { code = m_files.LoadRange(c.path, c.type, LoadOptions()); }, ms);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(m_files.LastErrorText().startsWith(c.path)) << m_files.LastErrorText().toStdString();
        EXPECT_TRUE(m_files.LastErrorText().contains(QLatin1String(c.why))) << m_files.LastErrorText().toStdString();
        EXPECT_LT(ms, 1000);
        EXPECT_EQ(Contents(m_buffer), m_before);
        // The load dialog asks for the format and the range of the file first.
        const qint64 detectRise = PeakRise([&] { m_files.DetectFileType(c.path); }, ms);
        EXPECT_LT(ms, 1000);
#if defined(__SANITIZE_ADDRESS__)
        (void)rise;
        (void)detectRise;
#else
        // The sanitizer's allocator keeps what it frees: no measure there.
        EXPECT_LT(rise, 100 * 1024) << "KiB";
        EXPECT_LT(detectRise, 100 * 1024) << "KiB";
#endif
    }
}

TEST_F(BoundedLoadTest, FilesLargerThanTheBufferLoadWhenTheirDataFits)
{
    std::mt19937 rng(8);
    // A binary image of twice the device, its upper half loaded.
    const QByteArray image = RandomBytes(2 * kDeviceBytes, rng);
    WriteFile(Path("image.bin"), image);
    LoadOptions upper;
    upper.low = quint32(kDeviceBytes);
    upper.high = quint32(2 * kDeviceBytes - 1);
    ASSERT_EQ(m_files.LoadRange(Path("image.bin"), 0, upper), 0) << m_files.LastErrorText().toStdString();
    EXPECT_EQ(Contents(m_buffer), image.mid(kDeviceBytes));
    EXPECT_EQ(m_files.LoadedType(), 0);

    // A window inside a 1 GiB binary file reads only the window.
    SparseFile(Path("huge.bin"), kGiB);
    LoadOptions deep;
    deep.low = quint32(kGiB / 2);
    deep.high = quint32(kGiB / 2 + kDeviceBytes - 1);
    qint64 ms = 0;
    qint32 code = -1;
    const qint64 rise = PeakRise([&] { code = m_files.LoadRange(Path("huge.bin"), 0, deep); }, ms);
    ASSERT_EQ(code, 0) << m_files.LastErrorText().toStdString();
    EXPECT_EQ(Contents(m_buffer), QByteArray(kDeviceBytes, '\0'));
    EXPECT_LT(ms, 1000);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(rise, 100 * 1024) << "KiB";
#else
    (void)rise;
#endif

    // Every byte of the device in a record of its own: 15 file bytes a
    // buffer byte, within the text bound.
    const QByteArray pattern = RandomBytes(kDeviceBytes, rng);
    const QByteArray text = OneByteRecords(pattern);
    ASSERT_GT(text.size(), 14 * kDeviceBytes);
    WriteFile(Path("short.hex"), text);
    ASSERT_EQ(m_files.LoadRange(Path("short.hex"), BufferFiles::kAutoType, LoadOptions()), 0)
        << m_files.LastErrorText().toStdString();
    EXPECT_EQ(Contents(m_buffer), pattern);
}

TEST_F(BoundedLoadTest, ATextFileIsReadUpToItsBoundAndNotAByteMore)
{
    const qint64 bound = BufferFiles::MaxTextFileBytes(kDeviceBytes);
    EXPECT_EQ(bound, 16 * kDeviceBytes + 1024 * 1024);
    // A sound file padded with empty lines, which the reader passes over.
    const QByteArray sound(":0400000001020304F2\n:00000001FF\n");
    for (const qint64 size : {bound, bound + 1}) {
        SCOPED_TRACE(size);
        WriteFile(Path("padded.hex"), sound + QByteArray(size - sound.size(), '\n'));
        const qint32 code = m_files.LoadRange(Path("padded.hex"), 1, LoadOptions());
        if (size == bound) {
            EXPECT_EQ(code, 0) << m_files.LastErrorText().toStdString();
            EXPECT_EQ(m_buffer.Bytes(0, 4), QByteArray::fromHex("01020304"));
        } else {
            EXPECT_EQ(code, DataFileResult::CannotOpen);
            EXPECT_TRUE(m_files.LastErrorText().contains(QStringLiteral("it is larger (%1 bytes)").arg(size)))
                << m_files.LastErrorText().toStdString();
        }
    }
}

} // namespace
