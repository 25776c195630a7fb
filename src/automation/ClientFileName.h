#pragma once

// The file names automation clients give (LoadQxFile, SaveQxFile,
// LoadPatternFile, LoadAqxFile, SaveAqxFile, BeginJob's job file): the
// station takes only a full path, one the system can take. A relative name
// would resolve against the station's own working folder (for a station
// the bus started, the bus daemon's), which the client neither knows nor
// chose; a name past the system's bounds could never be opened, and is not
// carried into a status line or a log.

#include <QString>

namespace clientfile {

// Empty when the name may be used; otherwise why not, the name shown as a
// line shows it (cut and escaped).
QString Refusal(const QString& name);

// The name as an error text or a status line shows it.
QString Shown(const QString& name);

} // namespace clientfile
