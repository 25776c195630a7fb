#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A small file system of its own (a tmpfs) for a test that needs a full
// disk: mounted in a fresh folder, filled to its last byte on request, and
// unmounted when the object goes. Mounting needs root (CAP_SYS_ADMIN); where
// it is refused, Mounted() is false and Reason() says why, for GTEST_SKIP.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes = qint64(1) << 20);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Reason() const { return m_reason; }
    QString Path(const QString& name) const;

    // Takes every free byte into one file; false when the disk did not fill.
    // With room, gives that many bytes back (whole pages), so that a larger
    // write stops part-way, as on a disk that fills while it is written.
    bool Fill(qint64 room = 0);
    // Gives the filled bytes back.
    void Free();

    // A file of the disk, written before it fills.
    bool Put(const QString& name, const QByteArray& bytes) const;
    static QByteArray Contents(const QString& path);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};
