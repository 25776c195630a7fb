// The simulations' settings files: one reader and one writer whose round
// trip keeps every value as it is, both in QSettings' INI format (files of
// earlier builds, written with QSettings, read as they were written), and a
// serialised value never decoded (a 34-byte one once asked for gigabytes).
// The fault plan's documented entries read the same from faultplan.ini as
// from TARVO_ENGINE_FAULTS.

#include "ScopedEnv.h"

#include "../../companions/qxpgmr/FaultPlan.h"
#include "../../companions/qxpgmr/RunPlan.h"
#include "simplan/HandlerPlanEntries.h"
#include "simplan/PlainIni.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using simplan::PlainIni;

namespace {

QByteArray FileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteText(const QString& file, const QByteArray& text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The texts the engine writes into engine.ini (a device name, a key, a
// path) and the ones a user may type into a file.
const QStringList& Texts()
{
    static const QStringList texts = {
        QStringLiteral("NV29LV160B"),
        QStringLiteral("ab=cd"),
        QStringLiteral("\"ab=cd\""),
        QStringLiteral("a,b;c=d"),
        QStringLiteral(" two  blanks "),
        QStringLiteral("quote \" and \\ back"),
        QStringLiteral("@at the start"),
        QStringLiteral("@@two"),
        QStringLiteral("@blank"),
        QStringLiteral("@ByteArray(ab=cd)"),
        QStringLiteral("@Variant(\\0)"),
        QStringLiteral("@Size(3 4)"),
        QStringLiteral("line\nbreak\ttab\x01"
                       "0f"),
        QStringLiteral("Grüße Ω ;"),
        QStringLiteral("0a1b2c3d4e5f"),
        QStringLiteral("AM27C512😀"),             // beyond U+FFFF: a surrogate pair
        QStringLiteral("𝄞 \U0001F600 x \uFFFD"), // several, beside other text
        QString(),
    };
    return texts;
}

} // namespace

TEST(PlainIniTest, EveryTextRoundTripsThroughTheWriterAndQSettingsReadsTheSame)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("engine.ini"));
    const QString section = QStringLiteral("Station");
    // Texts with half a surrogate pair alone (which has no UTF-8 form) and
    // with a U+FEFF where it would read as a byte-order mark too: written as
    // escapes, they read back as they were.
    const QStringList texts = Texts()
        + QStringList{QString(QChar(0xD83D)) + QStringLiteral("a"), QStringLiteral("x") + QChar(0xDE00),
                      QStringLiteral("\uFEFFx"), QStringLiteral("\n\uFEFF")};
    PlainIni written;
    for (int i = 0; i < texts.size(); ++i)
        written.Set(section, QStringLiteral("Text%1").arg(i), texts[i]);
    ASSERT_TRUE(written.Write(file));

    const PlainIni read = PlainIni::Read(file);
    QSettings qt(file, QSettings::IniFormat);
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(read.Value(section, QStringLiteral("Text%1").arg(i)), texts[i]);
        EXPECT_EQ(qt.value(section + QStringLiteral("/Text%1").arg(i)).toString(), texts[i]);
    }
    // A key beyond U+FFFF too.
    const QString key = QStringLiteral("Gerät😀/x");
    written.Set(section, key, QStringLiteral("v"));
    ASSERT_TRUE(written.Write(file));
    EXPECT_EQ(PlainIni::Read(file).Value(section, key), QStringLiteral("v"));
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(section + u'/' + key).toString(), QStringLiteral("v"));

    // Written again unchanged, the file stays byte for byte as it was.
    const QByteArray first = FileText(file);
    ASSERT_TRUE(PlainIni::Read(file).Write(file));
    EXPECT_EQ(FileText(file), first);
}

// Files of earlier builds were written by QSettings: strings, numbers,
// Booleans and the password's salt and key as byte arrays.
TEST(PlainIniTest, WhatQSettingsWroteReadsAsItWasWrittenAndSerialisedValuesReadAsAbsent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("engine.ini"));
    {
        QSettings ini(file, QSettings::IniFormat);
        for (int i = 0; i < Texts().size(); ++i)
            ini.setValue(QStringLiteral("Station/Text%1").arg(i), Texts()[i]);
        for (int i = 0; i < Texts().size(); ++i)
            ini.setValue(QStringLiteral("Sealbook/Bytes%1").arg(i), Texts()[i].toLatin1());
        ini.setValue(QStringLiteral("Station/SiteCount"), 8);
        ini.setValue(QStringLiteral("Sealbook/VerifyChecksum"), true);
        ini.setValue(QStringLiteral("Faults/a key/with slash"), 5);
        ini.setValue(QStringLiteral("Faults/When"), QSize(3, 4)); // written as @Size(3 4)
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    }
    const PlainIni ini = PlainIni::Read(file);
    for (int i = 0; i < Texts().size(); ++i) {
        SCOPED_TRACE(Texts()[i].toStdString());
        EXPECT_EQ(ini.Value(QStringLiteral("Station"), QStringLiteral("Text%1").arg(i)), Texts()[i]);
        EXPECT_EQ(ini.Value(QStringLiteral("Sealbook"), QStringLiteral("Bytes%1").arg(i)),
                  QString::fromLatin1(Texts()[i].toLatin1()));
    }
    EXPECT_EQ(ini.Int(QStringLiteral("Station"), QStringLiteral("SiteCount"), 1), 8);
    EXPECT_TRUE(ini.Bool(QStringLiteral("Sealbook"), QStringLiteral("VerifyChecksum"), false));
    EXPECT_EQ(ini.Keys(QStringLiteral("Faults")), QStringList{QStringLiteral("a key/with slash")});
    EXPECT_FALSE(ini.Value(QStringLiteral("Faults"), QStringLiteral("When")));

    // A serialised value is kept as it was written when the file is
    // written again, and QSettings still reads it.
    PlainIni again = ini;
    again.SetInt(QStringLiteral("Station"), QStringLiteral("SiteCount"), 4);
    // (Another file: QSettings keeps what it read of this one.)
    const QString rewritten = dir.filePath(QStringLiteral("rewritten.ini"));
    ASSERT_TRUE(again.Write(rewritten));
    QSettings qt(rewritten, QSettings::IniFormat);
    EXPECT_EQ(qt.value(QStringLiteral("Faults/When")).toSize(), QSize(3, 4));
    EXPECT_EQ(qt.value(QStringLiteral("Station/SiteCount")).toInt(), 4);
    EXPECT_EQ(qt.value(QStringLiteral("Station/Text2")).toString(), Texts()[2]);
}

TEST(PlainIniTest, HandWrittenLinesReadAsQSettingsReadsThem)
{
    const struct
    {
        const char* line;
        std::optional<QString> value;
    } cases[] = {
        {"v=@blank", QStringLiteral("@blank")},
        {"v=28@verify", QStringLiteral("28@verify")},
        {"v = 126 ", QStringLiteral("126")},
        {"v=\"ab=cd\"", QStringLiteral("ab=cd")},
        {"v=\"@ByteArray(ab=cd)\"", QStringLiteral("ab=cd")},
        {"v=@ByteArray(0a1b)", QStringLiteral("0a1b")},
        {"v=@String(x)", QStringLiteral("x")},
        {"v=@@x", QStringLiteral("@x")},
        {"v=\"  kept  \"  ", QStringLiteral("  kept  ")},
        {"v=a\\x41\\102\\n", QStringLiteral("aAB\n")},
        {"v=Grüße", QStringLiteral("Grüße")},
        {"v=lot7.lbl", QStringLiteral("lot7.lbl")},
        {"v=@Size(3)", QStringLiteral("@Size(3)")},
        {"v=@Unknown(1)", QStringLiteral("@Unknown(1)")},
        {"v=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\xffQString\\0)", std::nullopt},
        {"v=@DateTime(x)", std::nullopt},
        {"v=@Size(3 4)", std::nullopt},
        {"v=@Invalid()", std::nullopt},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray text = QByteArray("; a comment\n[Faults]\n") + c.line + "\n";
        EXPECT_EQ(PlainIni::Parse(text).Value(QStringLiteral("Faults"), QStringLiteral("v")), c.value);
        // QSettings reads the same text the same way (a value it decodes is
        // no text here).
        const QString file = dir.filePath(QStringLiteral("case%1.ini").arg(++n));
        WriteText(file, text);
        const QVariant qt = QSettings(file, QSettings::IniFormat).value(QStringLiteral("Faults/v"));
        if (c.value) {
            EXPECT_EQ(qt.toString(), *c.value);
        }
    }
    EXPECT_TRUE(PlainIni::Read(dir.filePath(QStringLiteral("missing.ini"))).Keys({}).isEmpty());
}

// A key met again takes the later value in the place where it first came, and
// a section met again goes on where it stood; QSettings reads the same values.
TEST(PlainIniTest, ARepeatedKeyTakesTheLaterValueInItsFirstPlace)
{
    const QByteArray text = "[Faults]\nload=1\ninit=2\nLoad=3\nload=4\n[Other]\nload=9\n[Faults]\ninit=5\nquiet=1\n";
    const PlainIni ini = PlainIni::Parse(text);
    const QString faults = QStringLiteral("Faults");
    EXPECT_EQ(ini.Keys(faults), (QStringList{"load", "init", "Load", "quiet"}));
    EXPECT_EQ(ini.Text(faults, QStringLiteral("load")), QStringLiteral("4"));
    EXPECT_EQ(ini.Text(faults, QStringLiteral("init")), QStringLiteral("5"));
    EXPECT_EQ(ini.Text(faults, QStringLiteral("Load")), QStringLiteral("3"));
    EXPECT_EQ(ini.Text(QStringLiteral("Other"), QStringLiteral("load")), QStringLiteral("9"));
    EXPECT_EQ(ini.Serialised(), "[Faults]\nload=4\ninit=5\nLoad=3\nquiet=1\n\n[Other]\nload=9\n");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("faultplan.ini"));
    WriteText(file, text);
    QSettings qt(file, QSettings::IniFormat);
    for (const char* key : {"Faults/load", "Faults/init", "Faults/Load", "Other/load"})
        EXPECT_EQ(qt.value(QLatin1String(key)).toString(),
                  ini.Text(QString::fromLatin1(key).section(u'/', 0, 0), QString::fromLatin1(key).section(u'/', 1)))
            << key;
}

// An engine folder of its own with no fault plan in the environment, and the
// name of its faultplan.ini.
struct FaultPlanHome
{
    QTemporaryDir home;
    ScopedEnv data{"XDG_DATA_HOME", home.path()};
    ScopedEnv none{"TARVO_ENGINE_FAULTS", QString()};
    QString folder = handlerplan::EngineFolder();
    bool made = QDir().mkpath(folder);
    QString file = QDir(folder).filePath(QStringLiteral("faultplan.ini"));
};

// A file saved with a UTF-8 byte-order mark in front (many editors' default)
// reads whole, as QSettings reads it; one without reads as before.
TEST(PlainIniTest, AFaultPlanWithAByteOrderMarkReadsWhole)
{
    const FaultPlanHome home;
    ASSERT_TRUE(home.made);
    const QString& folder = home.folder;
    const QString& file = home.file;
    const QByteArray plan = "[Faults]\nload=126\ndevice.3=28\n";
    for (const QByteArray& front : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(front.isEmpty() ? "without" : "with a byte-order mark");
        WriteText(file, front + plan);
        const FaultPlan read = FaultPlan::Read(folder);
        EXPECT_EQ(read.Code(QStringLiteral("load")), 126);
        EXPECT_EQ(read.Entries().value(QStringLiteral("device.3")), QStringLiteral("28"));
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("Faults/load")).toString(),
                  QStringLiteral("126"));
    }
}

// Every example entry of data/README.md's fault plan, written into
// faultplan.ini as a user writes it, plans what the same entry in
// TARVO_ENGINE_FAULTS plans: for the engine, its runs and both handlers.
TEST(PlainIniTest, TheDocumentedFaultPlanEntriesReadTheSameFromTheFileAndTheVariable)
{
    const FaultPlanHome home;
    ASSERT_TRUE(home.made);
    const QString& folder = home.folder;
    const QString& file = home.file;
    const QStringList examples = {
        QStringLiteral("load=126;init=5"),
        QStringLiteral("dialog.ShowDeviceInfo=0x80004005"),
        QStringLiteral("quiet=1"),
        QStringLiteral("delay=0;start=500;device.3=28;device.7=@blank"),
        QStringLiteral("device.2=21@program;site.2=@verify;engineerror=4"),
        QStringLiteral("callfail=ExecuteDeviceCommand:2;delay.device=10;delay.site.3=5;start=100:3;module=250"),
        QStringLiteral("reset=500;port=800:2"),
        QStringLiteral("delay=0;device.5=28;manual.empty=3"),
        QStringLiteral("manual.sites=4;manual.abort=2;manual.result=7;manual.delay=10"),
        QStringLiteral("auto.label=lot7.lbl"),
        QStringLiteral("auto.sites=4;auto.empty=1:3;auto.jam=3;auto.result=2;auto.speed=0;auto.stop=2;auto.quantity=5"),
        QStringLiteral("auto.serial=SN-0042;auto.labelmove=3;auto.loadfile=line.skauto;auto.savefile=/tmp/out.skauto"),
        QStringLiteral("auto.inspection=vision.prg;auto.mediatransfer=1;auto.neweditor=0;auto.marker=LOT 7|@DATE;"
                       "auto.emptytest=5"),
    };
    struct Plan
    {
        QHash<QString, QString> entries, manual, automatic;
        QStringList unreadable, unknown;
    };
    const auto readPlan = [&] {
        Plan p;
        const FaultPlan plan = FaultPlan::Read(folder);
        p.entries = plan.Entries();
        RunPlan::From(plan, p.unreadable, p.unknown);
        p.manual = handlerplan::Entries(QStringLiteral("manual."));
        p.automatic = handlerplan::Entries(QStringLiteral("auto."));
        return p;
    };
    for (const QString& example : examples) {
        SCOPED_TRACE(example.toStdString());
        QByteArray text = "[Faults]\n";
        for (const QString& entry : example.split(QLatin1Char(';')))
            text += entry.toUtf8() + '\n';
        WriteText(file, text);
        const Plan fromFile = readPlan();
        ASSERT_TRUE(QFile::remove(file));
        Plan fromVariable;
        {
            ScopedEnv faults("TARVO_ENGINE_FAULTS", example);
            fromVariable = readPlan();
        }
        EXPECT_EQ(fromFile.entries.size(), example.count(QLatin1Char(';')) + 1);
        EXPECT_EQ(fromFile.entries, fromVariable.entries);
        EXPECT_EQ(fromFile.manual, fromVariable.manual);
        EXPECT_EQ(fromFile.automatic, fromVariable.automatic);
        EXPECT_EQ(fromFile.unreadable, QStringList());
        EXPECT_EQ(fromFile.unknown, QStringList());
        EXPECT_EQ(fromVariable.unreadable, QStringList());
    }
}
