#pragma once

// What the harnesses share: a Qt core application made once (several
// readers ask Qt for paths and codecs), a private folder for the readers
// that take a file, files of the kinds a reader must refuse, and a check that ends the run with a message when a
// round trip does not hold.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace fuzz {

inline QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        // Headless, and the user's own settings and data out of reach.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

inline const QTemporaryDir& Folder()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

inline QString WriteInput(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// Files of the kinds a reader must refuse without reading them, each made
// once in the private folder: a FIFO, a link to /dev/zero, and a sparse file
// of the size asked for.
inline const QString& Fifo()
{
    static const QString path = [] {
        const QString fifo = Folder().filePath(QStringLiteral("pattern.fifo"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        return fifo;
    }();
    return path;
}

inline const QString& LinkToDevZero()
{
    static const QString path = [] {
        const QString link = Folder().filePath(QStringLiteral("zero.bin"));
        QFile::link(QStringLiteral("/dev/zero"), link);
        return link;
    }();
    return path;
}

inline QString SparseFile(const QString& name, qint64 size)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(size);
    return path;
}

inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "round trip broken: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
