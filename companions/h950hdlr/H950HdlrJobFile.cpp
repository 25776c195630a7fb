/*
 * Saves and loads a handler job as a short text file: a section header line, then one "name=value"
 * line per key, with each key tied to a property id. Save pulls each value through the read
 * callback and writes the whole text in one call. Load checks every line first and only then
 * passes the values to the write callback in key order, so a rejected file changes nothing.
 */
#include "H950HdlrJobFile.h"

#include "engine/H950HdlrControl.h"
#include "platform/BoundedRead.h"
#include "platform/WholeFileWriter.h"

#include <QHash>

namespace {

const QString kSection = QStringLiteral("[H950Job]");
// A job file is a few lines: anything much larger is not one.
constexpr qint64 kMaxFileSize = 64 * 1024;

// number marks keys whose values are written and read as whole numbers rather than text.
struct Key
{
    const char* name;
    int dispid;
    bool number;
};

// In the order they are written.
constexpr Key kKeys[] = {
    {"Quantity", H950HdlrId::Quantity, true},
    {"Primary Source", H950HdlrId::PrimarySource, false},
    {"Alternate Source", H950HdlrId::AlternateSource, false},
    {"Primary Destination", H950HdlrId::PrimaryDestination, false},
    {"Alternate Destination", H950HdlrId::AlternateDestination, false},
    {"Marker", H950HdlrId::Marker, false},
    {"Package", H950HdlrId::Package, false},
    {"SKAuto File Directory", H950HdlrId::SealbookAutoFileDirectory, false},
    {"Serial Number", H950HdlrId::SerialNumber, false},
};

// Exact, case-sensitive match on the trimmed name; an unknown name gives null.
const Key* FindKey(const QString& name)
{
    for (const Key& key : kKeys) {
        if (name == QLatin1String(key.name))
            return &key;
    }
    return nullptr;
}

} // namespace

bool H950HdlrJobFile::Save(const QString& path, const Read& read)
{
    QString text = kSection + QStringLiteral("\r\n");
    for (const Key& key : kKeys) {
        const QVariant value = read(key.dispid);
        const QString valueText = key.number ? QString::number(value.toLongLong()) : value.toString();
        // A line break in a value would split it into extra lines that Load refuses, so Save
        // refuses such a value instead.
        if (valueText.contains(QLatin1Char('\n')) || valueText.contains(QLatin1Char('\r')))
            return false;
        text += QLatin1String(key.name) + QLatin1Char('=') + valueText + QStringLiteral("\r\n");
    }
    return WholeFileWriter::Save(path, text.toUtf8());
}

bool H950HdlrJobFile::Load(const QString& path, const Write& write)
{
    // Only a regular file, opened without blocking (a FIFO swapped in for the
    // job file is refused, never waited on).
    QByteArray bytes;
    QString reason;
    if (!boundedread::Read(path, kMaxFileSize, bytes, reason) || bytes.contains('\0'))
        return false;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));

    bool inSection = false;
    QHash<int, QVariant> values;
    for (QString line : lines) {
        // Lines may end in CRLF or LF alone.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The first non-blank line must be the header, compared after trimming; anything else
        // before it rejects the file.
        if (!inSection) {
            if (line.trimmed() != kSection)
                return false;
            inSection = true;
            continue;
        }
        // The split is at the first '=', so a text value may itself contain '=' and keeps its
        // surrounding spaces.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return false;
        const Key* key = FindKey(line.left(equals).trimmed());
        // An unknown key, or one seen twice, rejects the whole file.
        if (!key || values.contains(key->dispid))
            return false;
        const QString value = line.mid(equals + 1);
        if (key->number) {
            bool ok = false;
            // For example " 25 " reads as 25, while "-1" or "abc" rejects the file. Keys absent
            // from the file are never written.
            const qint32 n = value.trimmed().toInt(&ok);
            if (!ok || n < 0)
                return false;
            values.insert(key->dispid, QVariant::fromValue<qint32>(n));
        } else {
            values.insert(key->dispid, value);
        }
    }
    // A file of blank lines only has no header and fails.
    if (!inSection)
        return false;
    // Every value read: only now does anything change.
    for (const Key& key : kKeys) {
        if (const auto it = values.constFind(key.dispid); it != values.constEnd())
            write(key.dispid, *it);
    }
    return true;
}
