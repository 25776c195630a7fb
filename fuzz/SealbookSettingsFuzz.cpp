// The engine's settings file as the Sealbook settings and the station state
// read it (engine.ini): any text reads, and no value decides what reading
// costs beyond the text's own size. A file read and written again reads the
// same. And any keys and texts written read back as they were: the input's
// UTF-16 units (lone surrogates, NULs and control characters among them),
// cut at each U+001E into keys and texts in turn.

#include "FuzzSupport.h"

#include "SealbookSettings.h"
#include "StationState.h"
#include "simplan/PlainIni.h"

#include <QHash>

#include <cstring>

namespace {

void CheckWrittenAgainReadsTheSame(const simplan::PlainIni& ini)
{
    const QByteArray text = ini.Serialised();
    fuzz::Check(simplan::PlainIni::Parse(text).Serialised() == text, "a file written again reads otherwise");
}

void CheckWrittenTextsReadBack(const uint8_t* data, size_t size)
{
    QString units(qsizetype(size / sizeof(QChar)), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    const QStringList parts = units.split(QChar(0x1E));
    const QString section = QStringLiteral("Station");
    simplan::PlainIni written;
    QHash<QString, QString> expected;
    QStringList keys; // in the order first written
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& key = parts.at(i);
        if (key.isEmpty())
            continue; // a line without a key is no entry
        written.Set(section, key, parts.at(i + 1));
        if (!expected.contains(key))
            keys << key;
        expected.insert(key, parts.at(i + 1));
    }
    const simplan::PlainIni read = simplan::PlainIni::Parse(written.Serialised());
    fuzz::Check(read.Keys(section) == keys, "written keys read back otherwise");
    for (const QString& key : keys)
        fuzz::Check(read.Value(section, key) == expected.value(key), "a written text reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const simplan::PlainIni ini = simplan::PlainIni::Parse(text);
    const SealbookSettings settings = SealbookSettings::Parse(ini);
    fuzz::Check(settings.passwordKey.size() <= qsizetype(size), "a value larger than its file");
    CheckWrittenAgainReadsTheSame(ini);
    CheckWrittenTextsReadBack(data, size);
    const QString path = fuzz::WriteInput(QStringLiteral("engine.ini"), data, size);
    StationState::Load(path);
    SealbookSettings::Load(path);
    return 0;
}
