/*
 * Keeps the station's last state in the [Station] section of engine.ini. Load reads it through
 * PlainIni, and each absent or non-numeric key keeps the struct's default. Save writes only when
 * the file is missing or holds a different state, and it replaces only the [Station] keys.
 */
#include "StationState.h"

#include <QDir>
#include <QFileInfo>

#include "simplan/PlainIni.h"

QString StationState::FileIn(const QString& engineFolder)
{
    return QDir(engineFolder).filePath(QStringLiteral("engine.ini"));
}

StationState StationState::Load(const QString& file, QString* unread)
{
    const simplan::PlainIni ini = simplan::PlainIni::Read(file, unread);
    const QString station = QStringLiteral("Station");
    StationState s;
    // The current field is the fallback, so a never-saved station reads as model 0 on port 1.
    s.modelIndex = ini.Int(station, QStringLiteral("ModelIndex"), s.modelIndex);
    s.port = ini.Int(station, QStringLiteral("Port"), s.port);
    s.masterSite = ini.Int(station, QStringLiteral("MasterSite"), s.masterSite);
    s.device = ini.Text(station, QStringLiteral("Device"));
    s.siteCount = ini.Int(station, QStringLiteral("SiteCount"), s.siteCount);
    return s;
}

bool StationState::Save(const QString& file, QString* error) const
{
    // An equal state already on disk means no write at all.
    if (QFileInfo::exists(file) && Load(file) == *this)
        return true;
    // The file's other sections (the Sealbook settings, the engine's own)
    // stay as they are.
    simplan::PlainIni ini = simplan::PlainIni::Read(file);
    const QString station = QStringLiteral("Station");
    ini.SetInt(station, QStringLiteral("ModelIndex"), modelIndex);
    ini.SetInt(station, QStringLiteral("Port"), port);
    ini.SetInt(station, QStringLiteral("MasterSite"), masterSite);
    ini.Set(station, QStringLiteral("Device"), device);
    ini.SetInt(station, QStringLiteral("SiteCount"), siteCount);
    return ini.Write(file, error);
}
