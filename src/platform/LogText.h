#pragma once

// Text that goes into one line of a log or of the status list: a line end
// or another control character in it would start a line of its own (a
// forged, time-stamped log line), so each is written as an escape; and a
// name a user or a client gives is cut to a length a reader takes in.
// Header only, so the plug-ins reach it without linking the platform
// library.

#include <QString>
#include <QStringView>

namespace logtext {

// "\r", "\n" and "\t" as those two characters, any other control character
// as "\xNN"; everything else as it stands.
inline QString Escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The most of a name a line shows: a full path of any usual depth.
constexpr qsizetype kNameChars = 300;

// A name as a line shows it: escaped, and past kNameChars characters cut,
// with the length it had ("…" and "(N characters)").
inline QString Name(QStringView name, qsizetype maxChars = kNameChars)
{
    if (name.size() <= maxChars)
        return Escaped(name);
    return Escaped(name.first(maxChars)) + QStringLiteral("… (%1 characters)").arg(name.size());
}

// The most of one status or log line kept: lines the station writes are
// far shorter; one carrying a name of any length is cut, so it neither
// fills the status list nor the log.
constexpr qsizetype kLineChars = 2000;

// A line past maxChars cut, with the length it had; escapes nothing (a
// message of several lines keeps its line ends).
inline QString Cut(const QString& line, qsizetype maxChars = kLineChars)
{
    if (line.size() <= maxChars)
        return line;
    return line.first(maxChars) + QStringLiteral("… (%1 characters)").arg(line.size());
}

} // namespace logtext
