#pragma once

// The job record log "JobSum.log": one CSV line per job, appended, never read
// or rewritten. Several stations may share one log folder: no lock is taken
// (another process's lock never makes a station wait), each row goes out in
// one append, and a new log is put in place with its header and first row
// together; a failed write cuts back what it added, leaving the file as it
// was. Nothing else stays in the folder.

#include <QByteArray>
#include <QString>

class JobRecordLog
{
public:
    static constexpr const char* kFileName = "JobSum.log";

    // The log in the folder, whether or not the folder ends with a "/".
    static QString FilePath(const QString& folder);

    // Appends the line to the log of the folder; the header goes first when
    // the log is absent or empty. False on failure, with the file's name and
    // the system's reason in *error.
    static bool Append(const QString& folder, const QByteArray& header, const QByteArray& line, QString* error);
};
