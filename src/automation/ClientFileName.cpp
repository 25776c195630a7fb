#include "ClientFileName.h"

#include "platform/LogText.h"

#include <QFile>
#include <climits>

namespace clientfile {

QString Shown(const QString& name)
{
    return logtext::Name(name);
}

QString Refusal(const QString& name)
{
    // An empty name is told by the call's own check (no such file).
    if (name.isEmpty())
        return {};
    // Measured in the bytes the system is handed, as it measures them.
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() >= PATH_MAX)
        return QStringLiteral("The file name %1 is longer (%2 bytes) than the system takes (%3 bytes).")
            .arg(Shown(name))
            .arg(bytes.size())
            .arg(PATH_MAX - 1);
    for (const QByteArray& part : bytes.split('/')) {
        if (part.size() > NAME_MAX)
            return QStringLiteral("The file name %1 has a part longer (%2 bytes) than the system takes (%3 bytes).")
                .arg(Shown(name))
                .arg(part.size())
                .arg(NAME_MAX);
    }
    if (!bytes.startsWith('/'))
        return QStringLiteral("The file name %1 is not a full path: the station takes only full paths (beginning "
                              "with \"/\") from a client.")
            .arg(Shown(name));
    return {};
}

} // namespace clientfile
