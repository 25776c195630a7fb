#pragma once

// The simulations' small settings files (engine.ini, faultplan.ini): one
// reader and one writer, in QSettings' INI format so that files written by
// earlier builds (with QSettings) read as they were written and either can
// read what the other writes. "[Section]" lines, "key=value" lines, ';' and
// '#' comment lines. A value reads as QSettings reads it: quotes, escapes
// ("\\n", "\\x41", "\\\""), keys with '%XX' and '\\' for '/'; then only
// "@@" (a leading '@') and the "@Type(...)" forms are special: "@ByteArray(x)"
// and "@String(x)" read as x, a serialised value ("@Variant(...)" and the
// other forms) is never decoded and reads as absent. Any other value is
// itself: "@blank" is "@blank". An unquoted ',' is part of the value (QSettings
// would make a list of it, which reads as no text at all). So nothing a file
// holds decides what reading it costs beyond its own size.
//
// Set and Write keep every other entry of the file as it stood, a serialised
// one too, so a round trip changes no value.

#include "platform/BoundedRead.h"
#include "platform/FileStamp.h"
#include "platform/WholeFileWriter.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace simplan {

class PlainIni
{
public:
    // The most a settings file may hold: far more than any station's
    // engine.ini (under a KiB) or fault plan (a plan of 30,000 entries is
    // under a MiB), and little enough that reading and keeping a file of
    // the smallest entries costs well under a second and 100 MB.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // A missing or unreadable file reads as empty; so does one that is no
    // regular file (a FIFO, a link to /dev/zero: never waited on, never read
    // into memory) or holds more than kMaxFileBytes, and *reason then says
    // why. The file is read and parsed once per change: the engine and the
    // handlers look at their settings in many places, and a file whose
    // stamp (and, for one changed just now, bytes) is as it was gives back
    // what was read before.
    static PlainIni Read(const QString& file, QString* reason = nullptr);

    // A UTF-8 byte-order mark in front (as many editors save) is skipped, as
    // QSettings skips it.
    static PlainIni Parse(const QByteArray& text)
    {
        PlainIni ini;
        QString section;
        const QByteArrayView bom("\xEF\xBB\xBF");
        const QByteArrayView body = QByteArrayView(text).sliced(text.startsWith(bom) ? bom.size() : 0);
        for (qsizetype from = 0, lineEnd = 0; from <= body.size(); from = lineEnd + 1) {
            lineEnd = body.indexOf('\n', from);
            if (lineEnd < 0)
                lineEnd = body.size();
            const QByteArrayView line = body.sliced(from, lineEnd - from).trimmed();
            if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
                continue;
            if (line.startsWith('[')) {
                const qsizetype end = line.indexOf(']');
                section = end > 0 ? UnescapedKey(line.sliced(1, end - 1).trimmed()) : QString();
                if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                    section.clear();
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QString key = UnescapedKey(line.first(eq).trimmed());
            if (key.isEmpty())
                continue;
            const QByteArray raw = line.sliced(eq + 1).trimmed().toByteArray();
            ini.put(section, key, UnescapedValue(raw), raw);
        }
        return ini;
    }

    // True when both came from one read of a file (Read gives back what it
    // read before while the file is unchanged): what a reader built from
    // one holds for the other too.
    bool SameReadAs(const PlainIni& other) const
    {
        return !m_sections.isEmpty() && m_sections.isSharedWith(other.m_sections);
    }

    std::optional<QString> Value(const QString& section, const QString& key) const
    {
        const Entry* entry = find(section, key);
        return entry ? entry->value : std::nullopt;
    }
    QString Text(const QString& section, const QString& key, const QString& fallback = {}) const
    {
        return Value(section, key).value_or(fallback);
    }
    int Int(const QString& section, const QString& key, int fallback) const
    {
        bool ok = false;
        const int value = Text(section, key).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }
    // As QVariant reads a Boolean text: anything but "", "0" and "false".
    bool Bool(const QString& section, const QString& key, bool fallback) const
    {
        const std::optional<QString> value = Value(section, key);
        if (!value)
            return fallback;
        const QString t = value->trimmed().toLower();
        return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false"));
    }
    // The keys of a section that hold a text, in the order they first appear.
    QStringList Keys(const QString& section) const
    {
        QStringList keys;
        for (const Entry& entry : m_sections.value(section).entries)
            if (entry.value)
                keys << entry.key;
        return keys;
    }

    // A text for the key, written as it is (a Boolean as "true"/"false", a
    // number in decimal).
    void Set(const QString& section, const QString& key, const QString& value)
    {
        put(section, key, value, EscapedValue(value));
    }
    void SetBool(const QString& section, const QString& key, bool value)
    {
        Set(section, key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void SetInt(const QString& section, const QString& key, int value) { Set(section, key, QString::number(value)); }

    // The whole file's text, sections and keys in the order they first came.
    QByteArray Serialised() const
    {
        QByteArray text;
        for (const QString& section : m_order) {
            if (!text.isEmpty())
                text += '\n';
            text += '[' + (section.isEmpty() ? QByteArray("General") : EscapedKey(section)) + "]\n";
            for (const Entry& entry : m_sections.value(section).entries)
                text += EscapedKey(entry.key) + '=' + entry.raw + '\n';
        }
        return text;
    }
    // Replaces the file whole, or leaves it as it was and says why in error.
    bool Write(const QString& file, QString* error = nullptr) const
    {
        return WholeFileWriter::Save(file, Serialised(), error);
    }

    // QSettings writes '/' in a key as '\' and other characters than
    // letters, digits, '_', '-' and '.' as %XX or %UXXXX.
    static QString UnescapedKey(QByteArrayView text)
    {
        const QString decoded = QString::fromUtf8(text);
        if (!text.contains('%') && !text.contains('\\'))
            return decoded; // most keys: nothing escaped
        QString out;
        for (qsizetype i = 0; i < decoded.size(); ++i) {
            const QChar c = decoded.at(i);
            if (c == QLatin1Char('\\')) {
                out += QLatin1Char('/');
                continue;
            }
            if (c == QLatin1Char('%') && i + 1 < decoded.size()) {
                const bool wide = decoded.at(i + 1) == QLatin1Char('U');
                const qsizetype digits = wide ? 4 : 2;
                const qsizetype from = i + (wide ? 2 : 1);
                bool ok = false;
                const ushort code = from + digits <= decoded.size() ? decoded.mid(from, digits).toUShort(&ok, 16) : 0;
                if (ok) {
                    out += QChar(code);
                    i = from + digits - 1;
                    continue;
                }
            }
            out += c;
        }
        return out;
    }
    static QByteArray EscapedKey(const QString& key)
    {
        QByteArray out;
        for (const QChar qc : key) {
            const ushort c = qc.unicode();
            if (c == '/')
                out += '\\';
            else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                     || c == '.')
                out += char(c);
            else if (c <= 0xFF)
                out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            else
                out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
        return out;
    }

    // A value as QSettings reads a string or a byte array (the bytes as
    // Latin-1 characters); nullopt for a serialised value of any other type.
    static std::optional<QString> UnescapedValue(const QByteArray& text)
    {
        const QString s = Unescaped(text);
        if (!s.startsWith(QLatin1Char('@')))
            return s;
        if (s.endsWith(QLatin1Char(')'))) {
            for (const char* plain : {"@ByteArray(", "@String("}) {
                if (s.startsWith(QLatin1String(plain)))
                    return s.mid(qsizetype(qstrlen(plain)), s.size() - qsizetype(qstrlen(plain)) - 1);
            }
            if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))
                || s == QLatin1String("@Invalid()"))
                return std::nullopt;
            // A geometry value when its numbers are all there, else the text.
            struct Geometry
            {
                const char* head;
                qsizetype numbers;
            };
            for (const Geometry g : {Geometry{"@Rect(", 4}, Geometry{"@Size(", 2}, Geometry{"@Point(", 2}}) {
                const qsizetype head = qsizetype(qstrlen(g.head));
                if (s.startsWith(QLatin1String(g.head)))
                    return s.mid(head, s.size() - head - 1).count(QLatin1Char(' ')) + 1 == g.numbers
                        ? std::nullopt
                        : std::optional<QString>(s);
            }
        }
        if (s.startsWith(QLatin1String("@@")))
            return s.mid(1);
        return s;
    }

    // A text as QSettings writes a string: a leading '@' doubled, a NUL in
    // it as "@String(...)", control characters escaped, other characters in
    // UTF-8 (a character beyond U+FFFF from both halves of its surrogate
    // pair), quoted when it holds ';', ',' or '=' or starts or ends with a
    // blank. A lone surrogate has no UTF-8 form, and a U+FEFF in UTF-8 at
    // the start of a value (or after an escape) reads as a byte-order mark
    // and is dropped: each is written as a "\\x" escape, which reads back as
    // the same UTF-16 unit.
    static QByteArray EscapedValue(const QString& value)
    {
        QString s = value;
        if (s.contains(QChar::Null))
            s = QStringLiteral("@String(") + s + QLatin1Char(')');
        else if (s.startsWith(QLatin1Char('@')))
            s.prepend(QLatin1Char('@'));
        QByteArray out;
        bool quotes = false;
        bool escapeNextIfHex = false;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar qc = s.at(i);
            const ushort c = qc.unicode();
            quotes = quotes || c == ';' || c == ',' || c == '=';
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (escapeNextIfHex && hex) {
                out += "\\x" + QByteArray::number(c, 16);
                continue;
            }
            escapeNextIfHex = false;
            switch (c) {
            case '\0': out += "\\0", escapeNextIfHex = true; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '"':
            case '\\': out += '\\', out += char(c); break;
            default:
                if (qc.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                    out += QStringView(s).sliced(i, 2).toUtf8();
                    ++i;
                } else if (c <= 0x1F || qc.isSurrogate() || c == 0xFEFF) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeNextIfHex = true;
                } else {
                    out += QStringView(&qc, 1).toUtf8();
                }
            }
        }
        if (quotes || out.startsWith(' ') || out.endsWith(' '))
            out = '"' + out + '"';
        return out;
    }

private:
    // QSettings' unescaping of one value: blanks before it skipped, quoted
    // parts taken as they stand, trailing blanks outside quotes dropped,
    // "\\x" and octal escapes give one UTF-16 unit each.
    static QString Unescaped(const QByteArray& text)
    {
        if (!text.contains('"') && !text.contains('\\')) {
            // Most values: neither quoted nor escaped, only the blanks around
            // them dropped.
            QByteArrayView plain(text);
            while (!plain.isEmpty() && (plain.front() == ' ' || plain.front() == '\t'))
                plain = plain.sliced(1);
            while (!plain.isEmpty() && (plain.back() == ' ' || plain.back() == '\t'))
                plain.chop(1);
            return QString::fromUtf8(plain);
        }
        QString out;
        QByteArray run; // UTF-8 bytes not yet decoded
        const auto flush = [&] {
            out += QString::fromUtf8(run);
            run.clear();
        };
        bool quoted = false;
        bool anyQuote = false;
        qsizetype keep = 0; // trailing blanks before this are kept
        qsizetype i = 0;
        while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
        for (; i < text.size(); ++i) {
            const char c = text.at(i);
            if (c == '"') {
                flush();
                quoted = !quoted;
                anyQuote = true;
                keep = out.size();
                if (!quoted)
                    while (i + 1 < text.size() && (text.at(i + 1) == ' ' || text.at(i + 1) == '\t'))
                        ++i;
                continue;
            }
            if (c != '\\') {
                run += c;
                continue;
            }
            flush();
            if (++i == text.size())
                break;
            const char e = text.at(i);
            const auto digitsOf = [&](int base) {
                char16_t value = 0;
                while (i + 1 < text.size()) {
                    const char ch = text.at(i + 1);
                    const char lower = char(ch | 0x20);
                    const int digit = ch >= '0' && ch <= (base == 8 ? '7' : '9') ? ch - '0'
                        : base == 16 && lower >= 'a' && lower <= 'f'             ? lower - 'a' + 10
                                                                                 : -1;
                    if (digit < 0)
                        break;
                    value = char16_t(value * base + digit);
                    ++i;
                }
                return value;
            };
            switch (e) {
            case 'a': out += QLatin1Char('\a'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'v': out += QLatin1Char('\v'); break;
            case '"':
            case '?':
            case '\'':
            case '\\': out += QLatin1Char(e); break;
            case 'x':
                if (i + 1 < text.size() && isxdigit(uchar(text.at(i + 1))))
                    out += QChar(digitsOf(16));
                break;
            default:
                if (e >= '0' && e <= '7') {
                    --i;
                    out += QChar(digitsOf(8));
                }
                break; // any other escaped character is dropped
            }
            keep = out.size();
        }
        flush();
        if (!anyQuote)
            while (out.size() > keep && (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\t'))))
                out.chop(1);
        return out;
    }

    // What Read kept of one file.
    struct Cached;

    struct Entry
    {
        QString key;
        std::optional<QString> value; // none: a serialised value, kept as written
        QByteArray raw;               // the value as the file writes it
    };
    // A section's entries in the order their keys first came, and where each
    // key stands among them: a file of many keys reads in time linear in its
    // size.
    struct Section
    {
        QList<Entry> entries;
        QHash<QString, qsizetype> index;
    };
    const Entry* find(const QString& section, const QString& key) const
    {
        const auto it = m_sections.constFind(section);
        if (it == m_sections.cend())
            return nullptr;
        const auto at = it->index.constFind(key);
        return at == it->index.cend() ? nullptr : &it->entries.at(*at);
    }
    // A key met again takes the later value in the place where it first came
    // (as QSettings reads a file that repeats a key).
    void put(const QString& section, const QString& key, std::optional<QString> value, const QByteArray& raw)
    {
        auto it = m_sections.find(section);
        if (it == m_sections.end()) {
            m_order << section;
            it = m_sections.insert(section, Section());
        }
        Section& s = *it;
        const auto at = s.index.constFind(key);
        if (at != s.index.cend()) {
            Entry& entry = s.entries[*at];
            entry.value = std::move(value);
            entry.raw = raw;
            return;
        }
        s.index.insert(key, s.entries.size());
        s.entries.append({key, std::move(value), raw});
    }

    QHash<QString, Section> m_sections;
    QStringList m_order;
};

struct PlainIni::Cached
{
    FileStamp stamp;
    QByteArray bytes;
    PlainIni ini;
    QString reason;
};

inline PlainIni PlainIni::Read(const QString& file, QString* reason)
{
    // The engine and the handlers read on the GUI thread; the lock is for a
    // reader elsewhere all the same.
    static QMutex lock;
    static QHash<QString, Cached> cache;
    const QMutexLocker locked(&lock);
    Cached& known = cache[file];
    const FileStamp now = FileStamp::Now(file);
    if (known.stamp.trusted() && known.stamp.sameFile(now)) {
        if (reason)
            *reason = known.reason;
        return known.ini;
    }
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    QByteArray bytes;
    QString why;
    struct stat st = {};
    const bool read = boundedread::Read(file, kMaxFileBytes, bytes, why, &st);
    const FileStamp stamp = read ? FileStamp::Of(st, readAt) : FileStamp();
    if (reason)
        *reason = read || !now.exists ? QString() : why;
    if (!read) {
        // Not kept: a refused or missing file is looked at again next time.
        known = Cached();
        return PlainIni();
    }
    if (!(known.bytes.size() == bytes.size() && known.bytes == bytes))
        known.ini = Parse(bytes);
    known.bytes = std::move(bytes);
    known.stamp = stamp;
    known.reason.clear();
    return known.ini;
}

} // namespace simplan
