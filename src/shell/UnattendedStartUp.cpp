/*
 * Reports a box that was not shown during a bus start as one stderr line, and passes the same text
 * to the log writer when one was given.
 */
#include "UnattendedStartUp.h"

#include <cstdio>

UnattendedStartUp::UnattendedStartUp(bool byBus, std::function<void(const QString&)> log)
    : m_byBus(byBus),
      m_log(std::move(log))
{
}

void UnattendedStartUp::Unshown(const QString& title, const QString& text)
{
    // An empty text means a dialog rather than a message box, so only its title is named, as
    // cancelled.
    const QString line = text.isEmpty() ? QStringLiteral("\"") + title
            + QStringLiteral("\" was not shown during a start by the bus: taken as cancelled.")
                                        : title + QStringLiteral(": ") + text;
    // Each CRLF becomes a space so the report stays one stderr line; the log gets the line
    // unchanged.
    std::fprintf(stderr, "tarvo: %s\n", qPrintable(QString(line).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    std::fflush(stderr);
    if (m_log)
        m_log(line);
}
