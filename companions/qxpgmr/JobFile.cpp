/*
 * Reads, checks, builds and writes sealed job files. A file is a version line, a salt line
 * (version 2 only), escaped section headings and key=value lines, an optional "Data <size>" line
 * followed by raw bytes, and a final seal line of 64 hex characters over everything before it.
 * Sections keep the order they were made in m_sections, and m_sectionIndex maps each name to its
 * position. Each Section switches from searching its entries to a key hash once it grows past
 * kSearchedKeys. Parse checks head, text size and seal before it builds any section; Read feeds it
 * bytes read in bounded steps, and SerializeLike reproduces earlier bytes when nothing changed.
 */
#include "JobFile.h"

#include "platform/BoundedRead.h"
#include "platform/WholeFileWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QThread>

namespace {

// Each tag ends in a space, and the version, salt hex, data size or seal hex follows it on the
// same line.
const QByteArray kMagic = QByteArrayLiteral("TarvoJob ");
const QByteArray kSaltTag = QByteArrayLiteral("Salt ");
const QByteArray kDataTag = QByteArrayLiteral("Data ");
const QByteArray kSealTag = QByteArrayLiteral("Seal ");
// The engine's key of the seal: a file edited by hand or damaged on the way
// does not carry a seal that matches it.
const QByteArray kSealKey = QByteArrayLiteral("Corvane QX engine job seal");
// 16 salt bytes are written as 32 hex characters. A SHA-256 seal is 32 bytes, or 64 hex
// characters, so the seal line is always 5 + 64 + 1 = 70 bytes.
constexpr int kSaltBytes = 16;
constexpr int kSealHexChars = 64;

// The escapes, both ways: one table.
struct EscapePair
{
    QChar plain;
    QChar code;
};
// Escaping "[" and "]" keeps an entry line from reading as a heading, and escaping "=" makes the
// first "=" of a line the end of its key. Escape and Unescape both walk this table, so a pair
// added here changes both directions.
const EscapePair kEscapes[] = {
    {QLatin1Char('\\'), QLatin1Char('\\')}, {QLatin1Char('\n'), QLatin1Char('n')},
    {QLatin1Char('\r'), QLatin1Char('r')},  {QLatin1Char('='), QLatin1Char('e')},
    {QLatin1Char('['), QLatin1Char('o')},   {QLatin1Char(']'), QLatin1Char('c')},
};

// Only lowercase digits count, as toHex writes them, so an uppercase salt or seal is refused;
// empty text passes.
bool IsHex(const QByteArray& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

// For example, "x=[1]" becomes "x\e\o1\c". Any character not in the table, including non-ASCII, is
// copied unchanged.
QString JobFile::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        bool escaped = false;
        for (const EscapePair& e : kEscapes)
            if (c == e.plain) {
                out += QLatin1Char('\\');
                out += e.code;
                escaped = true;
                break;
            }
        if (!escaped)
            out += c;
    }
    return out;
}

// Strict inverse of Escape. A raw table character, a backslash at the very end, or an unknown code
// such as "\x" makes the whole text unreadable, so each stored text has only one accepted
// spelling.
std::optional<QString> JobFile::Unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            // A raw character that is always escaped cannot be part of a
            // sound entry.
            for (const EscapePair& e : kEscapes)
                if (c == e.plain)
                    return std::nullopt;
            out += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        bool known = false;
        for (const EscapePair& e : kEscapes)
            if (text.at(i) == e.code) {
                out += e.plain;
                known = true;
                break;
            }
        if (!known)
            return std::nullopt;
    }
    return out;
}

// Positions in m_sectionIndex stay valid because the shown code only appends to m_sections and
// never removes from it.
JobFile::Section* JobFile::find(const QString& name)
{
    const auto at = m_sectionIndex.constFind(name);
    return at == m_sectionIndex.cend() ? nullptr : &m_sections[*at];
}

const JobFile::Section* JobFile::find(const QString& name) const
{
    const auto at = m_sectionIndex.constFind(name);
    return at == m_sectionIndex.cend() ? nullptr : &m_sections.at(*at);
}

qsizetype JobFile::Section::indexOf(const QString& key) const
{
    // Up to 16 entries are compared in order; past that, keys holds the position of every entry,
    // kept by append.
    if (entries.size() <= kSearchedKeys) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).key == key)
                return i;
        return -1;
    }
    return keys.value(key, -1);
}

void JobFile::Section::append(const QString& key, const QString& value)
{
    entries.append(Entry{key, value});
    // The 17th entry builds the hash from all entries at once, and each later entry adds only its
    // own key. Entries are never removed and Set replaces values in place, so the stored positions
    // stay true.
    if (entries.size() == kSearchedKeys + 1) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            keys.insert(entries.at(i).key, i);
    } else if (entries.size() > kSearchedKeys + 1) {
        keys.insert(key, entries.size() - 1);
    }
}

JobFile::Section& JobFile::section(const QString& name)
{
    if (Section* s = find(name))
        return *s;
    // The index is recorded before the append, so it equals the position the new section takes.
    m_sectionIndex.insert(name, m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.last();
}

bool JobFile::KeyReadsBack(const QString& key)
{
    // A key whose UTF-8 starts with "Data " would be read back as the data line, because escaping
    // leaves those characters alone. An empty key would give a line starting with "=", which Parse
    // refuses.
    return !key.isEmpty() && !key.toUtf8().startsWith(kDataTag);
}

void JobFile::Set(const QString& sectionName, const QString& key, const QString& value)
{
    Section& s = section(sectionName);
    // An existing key keeps its position and gets the new value; a new key goes to the end of the
    // section, so the file order is the order of first setting.
    if (const qsizetype at = s.indexOf(key); at >= 0) {
        s.entries[at].value = value;
        return;
    }
    s.append(key, value);
}

bool JobFile::SetFirst(const QString& sectionName, const QString& key, const QString& value)
{
    // Any existing value counts, even an empty one.
    if (Value(sectionName, key))
        return false;
    Set(sectionName, key, value);
    return true;
}

std::optional<QString> JobFile::Value(const QString& sectionName, const QString& key) const
{
    if (const Section* s = find(sectionName)) {
        if (const qsizetype at = s->indexOf(key); at >= 0)
            return s->entries.at(at).value;
    }
    return std::nullopt;
}

QString JobFile::ValueOr(const QString& sectionName, const QString& key, const QString& fallback) const
{
    return Value(sectionName, key).value_or(fallback);
}

QStringList JobFile::Sections() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

QByteArray JobFile::Seal(const QByteArray& body, int version)
{
    // Version 1 uses a plain SHA-256 of the body, version 2 a keyed HMAC-SHA-256. Both give 32
    // bytes, so the seal line has the same length in either version.
    if (version == kOldVersion)
        return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(body, kSealKey, QCryptographicHash::Sha256);
}

namespace {

// Appends the seal line to body in place: the data block is not copied again.
void AppendSeal(QByteArray& body, const QByteArray& seal)
{
    // Room for the 70-byte seal line is reserved first, so the appends do not reallocate a body
    // that may hold the whole data pattern.
    body.reserve(body.size() + kSealTag.size() + kSealHexChars + 1);
    body += kSealTag;
    body += seal.toHex();
    body += '\n';
}

} // namespace

QByteArray JobFile::Sealed(const QByteArray& body, int version)
{
    QByteArray sealed = body;
    AppendSeal(sealed, Seal(body, version));
    return sealed;
}

QByteArray JobFile::Serialize() const
{
    // An empty earlier skips the comparison below and draws a fresh salt.
    return SerializeLike(QByteArray());
}

QByteArray JobFile::SerializeLike(const QByteArray& earlier) const
{
    // The text first, then one buffer of the final size for text, data and
    // seal, so that the data pattern is copied once.
    QByteArray text;
    text += kMagic + QByteArray::number(version) + '\n';
    if (version != kOldVersion) {
        // The earlier salt line, when the earlier bytes have one.
        QByteArray saltHex;
        // The salt is reused only when earlier's second line is "Salt " plus exactly 32 characters
        // that decode to 16 bytes, followed by a line end. Otherwise a new salt is drawn, so
        // malformed earlier bytes pass no salt on.
        const qsizetype lineEnd = earlier.indexOf('\n');
        if (lineEnd > 0 && earlier.mid(lineEnd + 1, kSaltTag.size()) == kSaltTag) {
            saltHex = earlier.mid(lineEnd + 1 + kSaltTag.size(), 2 * kSaltBytes);
            if (saltHex.size() != 2 * kSaltBytes || QByteArray::fromHex(saltHex).size() != kSaltBytes
                || earlier.mid(lineEnd + 1 + kSaltTag.size() + 2 * kSaltBytes, 1) != "\n")
                saltHex.clear();
        }
        if (saltHex.isEmpty()) {
            QByteArray salt(kSaltBytes, '\0');
            // Four 32-bit words from the system generator fill the 16 salt bytes.
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
            saltHex = salt.toHex();
        }
        text += kSaltTag + saltHex + '\n';
    }
    for (const Section& s : m_sections) {
        // Names, keys and values are escaped and encoded as UTF-8; entries appear in the order
        // they were first set.
        text += '[' + Escape(s.name).toUtf8() + "]\n";
        for (const Entry& e : s.entries)
            text += Escape(e.key).toUtf8() + '=' + Escape(e.value).toUtf8() + '\n';
    }
    // The line gives the byte count; the data and one line end follow it in the body.
    if (hasData)
        text += kDataTag + QByteArray::number(data.size()) + '\n';

    // Against earlier bytes, text and data are compared before anything is
    // sealed: a changed job costs no seal here.
    const qsizetype bodySize = text.size() + (hasData ? data.size() + 1 : 0);
    // Earlier must be exactly the body plus the 70-byte seal line long, must start with the new
    // text, and must hold the same data after it. One changed value changes the text, so an empty
    // array comes back and no hash is computed. When all three hold, the seal below is computed
    // over bytes equal to earlier's body.
    if (!earlier.isEmpty()
        && (earlier.size() != bodySize + kSealTag.size() + kSealHexChars + 1 || !earlier.startsWith(text)
            || (hasData && QByteArrayView(earlier).sliced(text.size(), data.size()) != QByteArrayView(data))))
        return QByteArray();

    QByteArray body;
    // Reserved to the final size: text, data with its line end, and the seal line.
    body.reserve(text.size() + data.size() + 1 + kSealTag.size() + kSealHexChars + 1);
    body += text;
    if (hasData) {
        body += data;
        body += '\n';
    }
    AppendSeal(body, Seal(body, version));
    return body;
}

bool JobFile::SameContent(const JobFile& other) const
{
    // Salt is not held in a JobFile, so only the version, data, section order and entry order are
    // compared.
    if (version != other.version || hasData != other.hasData || data != other.data
        || m_sections.size() != other.m_sections.size())
        return false;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section& a = m_sections.at(i);
        const Section& b = other.m_sections.at(i);
        if (a.name != b.name || a.entries.size() != b.entries.size())
            return false;
        for (qsizetype j = 0; j < a.entries.size(); ++j) {
            if (a.entries.at(j).key != b.entries.at(j).key || a.entries.at(j).value != b.entries.at(j).value)
                return false;
        }
    }
    return true;
}

qint32 JobFile::SealValue(const QByteArray& sealedBytes)
{
    // The seal's hex starts 65 bytes before the end: 64 characters plus the final line end. Its
    // first 8 characters decode to 4 bytes read big-endian, so a seal starting "0a1b2c3d" gives
    // 0x0A1B2C3D. Input too short, or characters that do not decode to four bytes, give 0.
    const qsizetype at = sealedBytes.size() - 1 - kSealHexChars;
    if (at < 0)
        return 0;
    const QByteArray seal = QByteArray::fromHex(sealedBytes.mid(at, 8));
    if (seal.size() != 4)
        return 0;
    // The cast to qint32 makes values above 0x7FFFFFFF negative.
    const quint32 value = (quint32(quint8(seal[0])) << 24) | (quint32(quint8(seal[1])) << 16)
        | (quint32(quint8(seal[2])) << 8) | quint32(quint8(seal[3]));
    return qint32(value);
}

namespace {

// The head of a file: its first line names a known version. The version,
// or 0 with the reason. Looks at the first line only.
int HeadVersion(QByteArrayView bytes, QString& reason)
{
    if (bytes.isEmpty()) {
        reason = QStringLiteral("the file is empty");
        return 0;
    }
    if (!bytes.startsWith(kMagic)) {
        reason = QStringLiteral("it is not a job file");
        return 0;
    }
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0) {
        reason = QStringLiteral("the file is cut short");
        return 0;
    }
    bool versionOk = false;
    // The version text must be exactly the decimal form of the number it reads as, so "02", "+2"
    // and "2 " are refused along with non-numbers.
    const QByteArrayView versionText = bytes.sliced(kMagic.size(), headerEnd - kMagic.size());
    const int version = versionText.toInt(&versionOk);
    if (!versionOk || versionText != QByteArray::number(version)) {
        reason = QStringLiteral("it is not a job file");
        return 0;
    }
    if (version > JobFile::kVersion) {
        reason = QStringLiteral("it was made by a newer version (job file version %1; this one reads up to version %2)")
                     .arg(version)
                     .arg(JobFile::kVersion);
        return 0;
    }
    // Version 0 or a negative version lands here as well, so a return of 0 always means refusal.
    if (version != JobFile::kVersion && version != JobFile::kOldVersion) {
        reason = QStringLiteral("version %1 of the job file is not known").arg(version);
        return 0;
    }
    return version;
}

// The line that opens the data block, when there is one, is the first line
// to begin with its tag: no entry's line can (KeyReadsBack), and a value's
// line ends are escaped. Where the text ends: at that line, else at the end.
qsizetype TextEnd(QByteArrayView body)
{
    // The body passed in starts after the header line, so a data line at its very start has no
    // line end before it to search for.
    if (body.startsWith(kDataTag))
        return 0;
    static const QByteArray dataLine = '\n' + kDataTag;
    // The position just after the line end that precedes "Data ", which is where the data line
    // starts.
    const qsizetype at = body.indexOf(dataLine);
    return at < 0 ? body.size() : at + 1;
}

QString TextTooLarge(qint64 fileSize)
{
    return QStringLiteral(
               "its text runs past the %1 bytes a job file may hold before its data (the file holds %2 bytes)")
        .arg(JobFile::kMaxTextBytes)
        .arg(fileSize);
}

} // namespace

std::optional<JobFile> JobFile::Parse(const QByteArray& bytes, QString& reason)
{
    const int version = HeadVersion(bytes, reason);
    if (version == 0)
        return std::nullopt;
    // A line end exists here, because HeadVersion succeeds only when it finds one.
    const qsizetype headerEnd = bytes.indexOf('\n');

    // The seal line closes the file; everything before it is sealed.
    const qsizetype sealLine = bytes.size() - (kSealTag.size() + kSealHexChars + 1);
    // The seal line must take the last 70 bytes, come after the header, and follow a line end. For
    // a 200-byte file it starts at 130, and byte 129 must be "\n".
    if (sealLine <= headerEnd || bytes.at(sealLine - 1) != '\n' || !bytes.endsWith('\n')
        || bytes.mid(sealLine, kSealTag.size()) != kSealTag) {
        reason = QStringLiteral("the file is cut short or has no seal");
        return std::nullopt;
    }
    // A view: the data block is not copied again.
    const QByteArrayView body = QByteArrayView(bytes).first(sealLine);
    // TextEnd searches from after the header, so textEnd counts the header too. The bound is
    // checked before the seal, so an oversized text costs no hash.
    const qsizetype textEnd = headerEnd + 1 + TextEnd(body.sliced(headerEnd + 1));
    if (textEnd > kMaxTextBytes) {
        reason = TextTooLarge(bytes.size());
        return std::nullopt;
    }
    const QByteArray sealHex = bytes.mid(sealLine + kSealTag.size(), kSealHexChars);
    // fromRawData wraps the view's bytes for the hash without copying them.
    if (!IsHex(sealHex)
        || QByteArray::fromHex(sealHex) != Seal(QByteArray::fromRawData(body.data(), body.size()), version)) {
        reason = QStringLiteral("the integrity check failed");
        return std::nullopt;
    }

    JobFile job;
    job.version = version;
    qsizetype pos = headerEnd + 1;
    // Moves pos past the line end; returns false when no line end is left.
    auto nextLine = [&](QByteArrayView& line) {
        const qsizetype end = body.indexOf('\n', pos);
        if (end < 0)
            return false;
        line = body.sliced(pos, end - pos);
        pos = end + 1;
        return true;
    };
    auto refuse = [&](const QString& why) {
        reason = why;
        return std::nullopt;
    };

    QByteArrayView line;
    if (version != kOldVersion) {
        // Version 2 needs "Salt " plus 32 lowercase hex characters as its second line; the salt is
        // only checked and not kept.
        if (!nextLine(line) || !line.startsWith(kSaltTag) || line.size() != kSaltTag.size() + 2 * kSaltBytes
            || !IsHex(line.sliced(kSaltTag.size()).toByteArray()))
            return refuse(QStringLiteral("the salt line is damaged"));
    }

    Section* current = nullptr;
    while (pos < body.size()) {
        if (!nextLine(line))
            return refuse(QStringLiteral("a line has no end"));
        if (line.startsWith(kDataTag)) {
            bool sizeOk = false;
            const QByteArrayView sizeText = line.sliced(kDataTag.size());
            // The size must be in plain decimal and must equal the remaining bytes exactly. For a
            // body ending "Data 3\nabc\n", pos sits at "a" with 4 bytes left, so only 3 is
            // accepted; the comparison is made before the size is used to slice.
            const qint64 size = sizeText.toLongLong(&sizeOk);
            // The bytes left are the data and its line end: compared so that
            // no size a file names overflows.
            if (!sizeOk || size < 0 || sizeText != QByteArray::number(size) || size != body.size() - pos - 1
                || body.back() != '\n')
                return refuse(QStringLiteral("the data block is damaged"));
            // Setting pos to the end finishes the loop, so nothing after the data is read as text.
            job.hasData = true;
            job.data = body.sliced(pos, size).toByteArray();
            pos = body.size();
            break;
        }
        const QString text = QString::fromUtf8(line);
        // Only the first and last characters decide that a line is a heading. The name between
        // them must still unescape, and Unescape refuses a raw "=", "[" or "]".
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) && text.size() >= 2) {
            const std::optional<QString> name = Unescape(text.mid(1, text.size() - 2));
            if (!name || job.find(*name))
                return refuse(QStringLiteral("a section heading is damaged or doubled"));
            current = &job.section(*name);
            continue;
        }
        // An "=" at position 0 means an empty key, and a line before any heading has no section to
        // join.
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (!current || equals <= 0)
            return refuse(QStringLiteral("a line is neither a section nor a value"));
        const std::optional<QString> key = Unescape(text.left(equals));
        const std::optional<QString> value = Unescape(text.mid(equals + 1));
        if (!key || !value)
            return refuse(QStringLiteral("a value is damaged"));
        // Keys are compared after unescaping, and a repeated key is refused rather than
        // overwritten.
        if (current->indexOf(*key) >= 0)
            return refuse(QStringLiteral("a key is doubled"));
        current->append(*key, *value);
    }
    return job;
}

std::optional<JobFile> JobFile::Read(const QString& path, QString& reason, QByteArray* bytes)
{
    const auto unreadable = [&](const QString& why) {
        reason = why; // the file layer's own words: "it cannot be opened (...)", "it is a FIFO", ...
        return std::nullopt;
    };
    boundedread::File file;
    QString why;
    if (!file.Open(path, why))
        return unreadable(why);
    // The size is checked before anything is read, so an oversized file costs no memory.
    const qint64 size = file.Size();
    if (size > kMaxFileBytes)
        return unreadable(
            QStringLiteral("it is larger (%1 bytes) than the %2 bytes it may hold").arg(size).arg(kMaxFileBytes));
    // The head first, then the text: a file that is no job, or whose text
    // is past its bound, is refused having read no more than that.
    QByteArray head(qsizetype(qMin<qint64>(size, kMagic.size() + 16)), '\0');
    // The head is at most 25 bytes (9 of the magic plus 16), enough for a version line of up to 15
    // digits; a shorter file is read whole.
    if (!file.ReadAt(0, head.data(), head.size(), why))
        return unreadable(why);
    // A head with no line end within those bytes is not refused here. Parse later reads the full
    // header and gives the final reason.
    if (HeadVersion(head, reason) == 0 && !reason.startsWith(QLatin1String("the file is cut short")))
        return std::nullopt;
    QByteArray content;
    try {
        // One byte past the text bound: when no data line lies within these bytes, TextEnd returns
        // their full length, which exceeds the bound. An allocation failure is refused as
        // unreadable.
        content.resize(qsizetype(qMin<qint64>(size, kMaxTextBytes + 1)));
    } catch (const std::bad_alloc&) {
        return unreadable(QStringLiteral("there is not enough memory to read it"));
    }
    if (!file.ReadAt(0, content.data(), content.size(), why))
        return unreadable(why);
    // Only a file larger than the bound can have text past it. A 3 MiB file with no data line in
    // its first 2 MiB + 1 bytes is refused before the rest is read.
    if (size > kMaxTextBytes && TextEnd(content) > kMaxTextBytes) {
        reason = TextTooLarge(size);
        return std::nullopt;
    }
    if (size > content.size()) {
        try {
            content.resize(qsizetype(size));
        } catch (const std::bad_alloc&) {
            return unreadable(QStringLiteral("there is not enough memory to read it"));
        }
        // The rest is read from where the first read stopped.
        const qint64 done = kMaxTextBytes + 1;
        if (!file.ReadAt(done, content.data() + done, size - done, why))
            return unreadable(why);
    }
    // A file that grew while it was read is not the one measured.
    if (!file.EndsAt(size))
        return unreadable(QStringLiteral("it changed while it was read"));
    // The caller gets the bytes read even when Parse then refuses them.
    if (bytes)
        *bytes = content;
    return Parse(content, reason);
}

bool JobFile::Write(const QString& path, const QByteArray& bytes, QString& reason, const WriteFaults& faults)
{
    WholeFileWriter file(path);
    // Half is written, then the faults act, then the rest: 11 bytes go as 5 and 6. Cancel stops
    // the half-written file from replacing the old one.
    const qsizetype half = bytes.size() / 2;
    if (!file.Open() || !file.Write(bytes.constData(), half)) {
        reason = QStringLiteral("the file cannot be written: ") + file.ErrorString();
        return false;
    }
    if (faults.failPartWay) {
        file.Cancel();
        reason = QStringLiteral("the disk refused the rest of the file");
        return false;
    }
    if (faults.slowMs > 0) {
        // Flushed before the wait, so a writer killed during it leaves half the bytes written.
        file.Flush();
        QThread::msleep(ulong(faults.slowMs));
    }
    if (!file.Write(bytes.constData() + half, bytes.size() - half) || !file.Commit()) {
        reason = QStringLiteral("the file cannot be written: ") + file.ErrorString();
        return false;
    }
    return true;
}

bool JobFile::Write(const QString& path, const QByteArray& bytes, QString& reason)
{
    return Write(path, bytes, reason, WriteFaults());
}
