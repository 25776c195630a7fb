// Every whole-file writer of the engine, the handler and the buffer on a full
// disk: the save answers failure, the file that was there keeps every byte,
// and nothing is left beside it. Small content is the case that used to
// slip through: it fits the write buffer, so only the last flush fails.
#include "FullDisk.h"
#include "JobFile.h"

#include "h950hdlr/H950HdlrJobFile.h"
#include "engine/H950HdlrControl.h"
#include "platform/WholeFileWriter.h"
#include "qxbuffer/BufferFiles.h"
#include "qxbuffer/DataBuffer.h"
#include "simplan/PlainIni.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

struct Writer
{
    const char* name;
    // Writes content of about the given size to the path; false on failure.
    std::function<bool(const QString& path, qsizetype size)> save;
};

const Writer kWriters[] = {
    {.name = "whole-file writer",
     .save = [](const QString& path, qsizetype size) { return WholeFileWriter::Save(path, QByteArray(size, 'w')); }},
    {.name = "engine job file",
     .save =
         [](const QString& path, qsizetype size) {
             QString reason;
             const bool saved = JobFile::Write(path, QByteArray(size, 'j'), reason);
             EXPECT_EQ(saved, reason.isEmpty()) << reason.toStdString();
             return saved;
         }},
    {.name = "engine settings file",
     .save =
         [](const QString& path, qsizetype size) {
             simplan::PlainIni ini;
             ini.Set(QStringLiteral("Station"), QStringLiteral("Device"), QString(size, QLatin1Char('d')));
             return ini.Write(path);
         }},
    {.name = "buffer data file",
     .save =
         [](const QString& path, qsizetype size) {
             DataBuffer buffer;
             buffer.Resize(size);
             buffer.Fill(0, size, 0x5A);
             return BufferFiles(buffer).Save(path, 0, false) == DataFileResult::Ok;
         }},
    {.name = "handler job file",
     .save =
         [](const QString& path, qsizetype size) {
             return H950HdlrJobFile::Save(path, [size](int dispid) {
                 return dispid == H950HdlrId::Package ? QVariant(QString(size, QLatin1Char('p'))) : QVariant(1);
             });
         }},
};

const struct
{
    const char* name;
    qsizetype size;
} kSizes[] = {
    {.name = "small", .size = 100},
    {.name = "large", .size = 200 * 1024},
};

TEST(FullDiskSaveTest, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray old("the file as it was before the save\r\n");
    for (const Writer& writer : kWriters) {
        for (const auto& size : kSizes) {
            SCOPED_TRACE(std::string(writer.name) + ", " + size.name);
            const QString path = disk.Path(QStringLiteral("saved"));
            ASSERT_TRUE(disk.Put(QStringLiteral("saved"), old));
            // With room, the writer writes (so a failure below is the disk's).
            ASSERT_TRUE(writer.save(disk.Path(QStringLiteral("room")), size.size));
            QFile::remove(disk.Path(QStringLiteral("room")));

            ASSERT_TRUE(disk.Fill());
            EXPECT_FALSE(writer.save(path, size.size));
            EXPECT_EQ(FullDisk::Contents(path), old);
            EXPECT_EQ(QDir(disk.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("saved")});
            disk.Free();
        }
    }
}

// A save that fails on a full disk names the system's reason, also when the
// disk fills while the file is written: the write that stops part-way used
// to leave only "Unknown error".
TEST(FullDiskSaveTest, AFailedSaveNamesTheSystemsReason)
{
    FullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    static constexpr qsizetype size = 200 * 1024;
    const struct
    {
        const char* name;
        std::function<QString(const QString& path)> reasonOfSave;
    } writers[] = {
        {.name = "whole-file writer",
         .reasonOfSave =
             [](const QString& path) {
                 QString error;
                 EXPECT_FALSE(WholeFileWriter::Save(path, QByteArray(size, 'w'), &error));
                 return error;
             }},
        {.name = "engine job file",
         .reasonOfSave =
             [](const QString& path) {
                 QString reason;
                 EXPECT_FALSE(JobFile::Write(path, QByteArray(size, 'j'), reason));
                 return reason;
             }},
        {.name = "buffer data file",
         .reasonOfSave =
             [](const QString& path) {
                 DataBuffer buffer;
                 buffer.Resize(size);
                 buffer.Fill(0, size, 0x5A);
                 BufferFiles files(buffer);
                 EXPECT_EQ(files.Save(path, 0, false), DataFileResult::CannotWrite);
                 return files.LastErrorText();
             }},
    };
    const struct
    {
        const char* name;
        qint64 room;
    } fills[] = {{.name = "full", .room = 0}, {.name = "fills part-way", .room = 32 * 1024}};
    for (const auto& fill : fills) {
        ASSERT_TRUE(disk.Fill(fill.room));
        for (const auto& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + ", " + fill.name);
            const QString reason = writer.reasonOfSave(disk.Path(QStringLiteral("saved")));
            EXPECT_TRUE(reason.contains(QLatin1String("No space left on device"))) << reason.toStdString();
        }
        disk.Free();
    }
}

// A save never replaces what is not a file: a name that is a FIFO, or a link
// to one (as it could be to a device), is refused and stays what it was.
TEST(FullDiskSaveTest, ASaveToANameThatIsNoFileIsRefusedAndLeavesItAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const Writer& writer : kWriters) {
        for (const QString& name : {fifo, link}) {
            SCOPED_TRACE(std::string(writer.name) + ", " + QFileInfo(name).fileName().toStdString());
            EXPECT_FALSE(writer.save(name, 100));
            struct stat st
            {};
            ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
        }
    }
}

} // namespace
