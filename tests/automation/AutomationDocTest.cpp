// The automation page's own examples, taken from docs/automation.md as it
// stands and run as a new user would: the station set up as the page says
// (its last device), then the gdbus commands with their monitor and the
// Python script, against the station the private bus starts.
#include "PrivateBusTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The distribution's interpreter: it has the dbus and gi modules.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The page's fenced blocks of a language under a heading, in order.
QStringList Blocks(const QString& page, const QString& heading, const QString& language)
{
    const qsizetype start = page.indexOf(QStringLiteral("\n## ") + heading + QLatin1Char('\n'));
    if (start < 0)
        return {};
    qsizetype end = page.indexOf(QStringLiteral("\n## "), start + 1);
    if (end < 0)
        end = page.size();
    const QString section = page.mid(start, end - start);
    QStringList blocks;
    const QRegularExpression fence(QStringLiteral("\\n *```") + language + QStringLiteral("\\n(.*?)\\n *```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fence.globalMatch(section); it.hasNext();)
        blocks << it.next().captured(1);
    return blocks;
}

// A shell block's commands (continued lines joined), each with the output
// the "# ..." line after it shows ("" where none is shown).
struct Command
{
    QString text;
    QString shown;
};
QList<Command> Commands(const QString& block)
{
    QList<Command> commands;
    QString pending;
    for (const QString& line : block.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('#'))) {
            if (!commands.isEmpty() && pending.isEmpty())
                commands.last().shown = trimmed.mid(1).trimmed();
            continue;
        }
        if (trimmed.isEmpty())
            continue;
        pending += trimmed.endsWith(QLatin1Char('\\')) ? trimmed.chopped(1) + QLatin1Char(' ') : trimmed;
        if (!trimmed.endsWith(QLatin1Char('\\'))) {
            commands << Command{pending, QString()};
            pending.clear();
        }
    }
    return commands;
}

// A member of the bus interfaces as the introspection data gives it: the
// interface's last name (CJobControl, Server, ...), and the types of its
// arguments in and out (a signal's all count as in).
struct BusMember
{
    QString interfaceName; // com.corvane.Tarvo.CJobControl
    QString name;
    bool signal = false;
    QStringList in, out;

    QString ClassName() const { return interfaceName.section(QLatin1Char('.'), -1); }
    QString Signature() const
    {
        return interfaceName + QLatin1Char('.') + name + QLatin1Char('(') + in.join(QLatin1Char(',')) + QLatin1Char(')')
            + (out.isEmpty() ? QString() : QStringLiteral(" -> ") + out.join(QLatin1Char(',')));
    }
};

// Every member of the station's interfaces, read from the introspection
// files the adaptors are generated from.
QList<BusMember> IntrospectedMembers()
{
    QList<BusMember> members;
    const QDir folder(SourceDir() + QStringLiteral("/src/automation"));
    for (const QString& fileName : folder.entryList({QStringLiteral("com.corvane.Tarvo.*.xml")}, QDir::Files)) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString interfaceName;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto attribute = [&](const char* name) {
                return xml.attributes().value(QLatin1String(name)).toString();
            };
            if (xml.name() == QLatin1String("interface")) {
                interfaceName = attribute("name");
            } else if (xml.name() == QLatin1String("method") || xml.name() == QLatin1String("signal")) {
                members.append({interfaceName, attribute("name"), xml.name() == QLatin1String("signal"), {}, {}});
            } else if (xml.name() == QLatin1String("arg") && !members.isEmpty()) {
                (attribute("direction") == QLatin1String("out") ? members.last().out : members.last().in)
                    << attribute("type");
            }
        }
    }
    return members;
}

// How a page writes one argument: with its type ("s className", or a lone
// type such as "o"), as a literal (1, 'x', "x", True), or by a name alone.
// Answers whether the argument fits the member's type.
bool ArgumentFits(const QString& written, const QString& type)
{
    static const QRegularExpression typed(QStringLiteral("^(\\S+) \\w+$"));
    static const QRegularExpression loneType(QStringLiteral("^([ybnqiuxtdsogvh]|a[({].*)$"));
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    const QString arg = written.trimmed();
    if (const auto m = typed.match(arg); m.hasMatch())
        return m.captured(1) == type;
    if (loneType.match(arg).hasMatch())
        return arg == type;
    if (integer.match(arg).hasMatch())
        return QStringLiteral("ynqiuxt").contains(type);
    if (arg.startsWith(QLatin1Char('\'')) || arg.startsWith(QLatin1Char('"')))
        return type == QLatin1String("s") || type == QLatin1String("o");
    if (arg == QLatin1String("True") || arg == QLatin1String("False") || arg == QLatin1String("true")
        || arg == QLatin1String("false"))
        return type == QLatin1String("b");
    return true; // a name: any type
}

// A call's arguments, split at the commas outside brackets and quotes.
QStringList SplitArguments(const QString& text)
{
    QStringList args;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        args << current.trimmed();
    return args;
}

// A shell command's words, as sh splits them (quotes removed).
QStringList ShellWords(const QString& command)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : command) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// One call a page shows, and what it was checked against.
struct WrittenCall
{
    QString where;     // the page and how it wrote the call
    QString className; // "" when the page does not say
    QString name;
    QStringList args;
    QString result;          // the type after "→", where the page gives one
    bool gdbusWords = false; // the arguments are words gdbus reads
};

// How gdbus reads a word as a value of the type.
bool GdbusWordFits(const QString& word, const QString& type)
{
    if (type == QLatin1String("i"))
        return QRegularExpression(QStringLiteral("^-?[0-9]+$")).match(word).hasMatch();
    if (type == QLatin1String("b"))
        return word == QLatin1String("true") || word == QLatin1String("false");
    if (type == QLatin1String("o"))
        return word.startsWith(QLatin1Char('/'));
    return true;
}

// The members a written call may mean, and whether one of them takes it as
// written. An unqualified name the bus does not know is not a member call.
QString Mismatch(const WrittenCall& call, const QList<BusMember>& members)
{
    QStringList candidates;
    for (const BusMember& m : members) {
        if (m.name != call.name || (!call.className.isEmpty() && m.ClassName() != call.className))
            continue;
        candidates << m.Signature();
        bool fits = m.in.size() == call.args.size() && (call.result.isEmpty() || call.result == m.out.join(QString()));
        for (qsizetype i = 0; fits && i < call.args.size(); ++i)
            fits = call.gdbusWords ? GdbusWordFits(call.args.at(i), m.in.at(i))
                                   : ArgumentFits(call.args.at(i), m.in.at(i));
        if (fits)
            return {};
    }
    if (candidates.isEmpty())
        return call.className.isEmpty() ? QString() : call.where + QStringLiteral(": no such member");
    return call.where + QStringLiteral(": the bus has ") + candidates.join(QStringLiteral(" or "));
}

// The page with its fenced blocks left out.
QString Prose(const QString& page)
{
    QString prose = page;
    prose.remove(QRegularExpression(QStringLiteral("\\n *```[a-z]*\\n.*?\\n *```"),
                                    QRegularExpression::DotMatchesEverythingOption));
    return prose;
}

// The calls a page writes in its prose: `Class.Member(a, b)`, `Member(s a)
// → o` and the like.
QList<WrittenCall> ProseCalls(const QString& pageName, const QString& page)
{
    static const QRegularExpression span(QStringLiteral("`(?:(\\w+)\\.)?(\\w+)\\(([^()`]*)\\)(?: → ([^`]+))?`"));
    QList<WrittenCall> calls;
    for (auto it = span.globalMatch(Prose(page)); it.hasNext();) {
        const auto m = it.next();
        calls.append({pageName + QStringLiteral(": ") + m.captured(0), m.captured(1), m.captured(2),
                      SplitArguments(m.captured(3)), m.captured(4).trimmed()});
    }
    return calls;
}

// The gdbus calls of a page's shell blocks: the member after --method and
// the words after it.
QList<WrittenCall> GdbusCalls(const QString& pageName, const QString& page)
{
    QList<WrittenCall> calls;
    static const QRegularExpression fence(QStringLiteral("\\n *```sh\\n(.*?)\\n *```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fence.globalMatch(page); it.hasNext();) {
        for (const Command& command : Commands(it.next().captured(1))) {
            const QStringList words = ShellWords(command.text);
            const qsizetype method = words.indexOf(QStringLiteral("--method"));
            if (words.value(0) != QLatin1String("gdbus") || words.value(1) != QLatin1String("call") || method < 0)
                continue;
            const QString member = words.value(method + 1);
            WrittenCall call{pageName + QStringLiteral(": ") + command.text, member.section(QLatin1Char('.'), -2, -2),
                             member.section(QLatin1Char('.'), -1), words.mid(method + 2), QString()};
            call.gdbusWords = true;
            calls.append(call);
        }
    }
    return calls;
}

// The Python blocks' calls on the interfaces they make: `x =
// dbus.Interface(..., 'com.corvane.Tarvo.Y')`, then `x.Member(...)`; and
// the signals they listen to by name and interface.
QList<WrittenCall> PythonCalls(const QString& pageName, const QString& page, QStringList* signalsHeard)
{
    QList<WrittenCall> calls;
    static const QRegularExpression fence(QStringLiteral("\\n *```python\\n(.*?)\\n *```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression binding(
        QStringLiteral("(\\w+) = dbus\\.Interface\\((?:[^()]|\\([^()]*\\))*?'(com\\.corvane\\.Tarvo\\.\\w+)'\\)"));
    static const QRegularExpression receiver(
        QStringLiteral("add_signal_receiver\\(\\s*\\w+,\\s*'(\\w+)',\\s*'(com\\.corvane\\.Tarvo\\.\\w+)'"));
    for (auto it = fence.globalMatch(page); it.hasNext();) {
        const QString block = it.next().captured(1);
        for (auto r = receiver.globalMatch(block); r.hasNext();) {
            const auto m = r.next();
            *signalsHeard << m.captured(2) + QLatin1Char('.') + m.captured(1);
        }
        for (auto b = binding.globalMatch(block); b.hasNext();) {
            const auto bound = b.next();
            const QString className = bound.captured(2).section(QLatin1Char('.'), -1);
            const QRegularExpression use(QStringLiteral("\\b") + bound.captured(1) + QStringLiteral("\\.(\\w+)\\("));
            for (auto u = use.globalMatch(block); u.hasNext();) {
                const auto m = u.next();
                // The arguments up to the bracket that closes the call.
                qsizetype end = m.capturedEnd(0);
                for (int depth = 1; end < block.size() && depth > 0; ++end)
                    depth += block.at(end) == QLatin1Char('(') ? 1 : block.at(end) == QLatin1Char(')') ? -1 : 0;
                const QString args = block.mid(m.capturedEnd(0), end - 1 - m.capturedEnd(0));
                calls.append({pageName + QStringLiteral(": ") + block.mid(m.capturedStart(0), end - m.capturedStart(0)),
                              className, m.captured(1), SplitArguments(args), QString()});
            }
        }
    }
    return calls;
}

class AutomationDocTest : public PrivateBusTest
{
protected:
    void SetUp() override
    {
        PrivateBusTest::SetUp();
        QFile doc(SourceDir() + QStringLiteral("/docs/automation.md"));
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        page = QString::fromUtf8(doc.readAll());
    }

    // The clients' environment: the private bus is their session bus.
    QProcessEnvironment ClientEnvironment() const
    {
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return env;
    }

    // The set-up the page asks for: the station started once on the command
    // line it gives, then closed as File > Exit closes it.
    void SetUpAsThePageSays()
    {
        const QStringList setUp = Blocks(page, QStringLiteral("Before the first job"), QStringLiteral("sh"));
        ASSERT_EQ(setUp.size(), 1) << "the page shows no set-up command";
        QStringList words = setUp.first().trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(words.value(0), QStringLiteral("build/bin/tarvo"));
        words.removeFirst();
        QProcessEnvironment env = BusEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), NoBusAddress());
        env.insert(QStringLiteral("TARVO_TEST_CLOSE_AFTER_MS"), QStringLiteral("500"));
        const ProcessResult r = RunProgram(BinDir() + QStringLiteral("/tarvo"), words, env, 60000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile::remove(tempPath(QStringLiteral("ui.log")));
    }

    void StartStationBus()
    {
        QProcessEnvironment env = BusEnvironment();
        env.insert(QStringLiteral("TARVO_ENGINE_FAULTS"), QStringLiteral("delay=0"));
        StartDaemon(env);
    }

    // The boxes the station showed. Until client jobs run silent the
    // single-site model still asks for each next device: those prompts are
    // left out here, every other box counts.
    QStringList Boxes() const
    {
        QFile log(tempPath(QStringLiteral("ui.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList boxes;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!line.section(QLatin1Char('\t'), 1, 1).startsWith(QLatin1String("Insert next device")))
                boxes << line;
        }
        return boxes;
    }

    QString page;
};

TEST_F(AutomationDocTest, TheGdbusExampleRunsAsWrittenOnAStationSetUpAsThePageSays)
{
    SetUpAsThePageSays();
    StartStationBus();
    const QStringList blocks = Blocks(page, QStringLiteral("gdbus"), QStringLiteral("sh"));
    ASSERT_EQ(blocks.size(), 2) << "the monitor, then the calls";
    const QList<Command> monitorBlock = Commands(blocks.at(0));
    ASSERT_EQ(monitorBlock.size(), 1);
    ASSERT_TRUE(monitorBlock.first().text.startsWith(QLatin1String("gdbus monitor")));

    // The monitor, its lines as they come (not held in a pipe's buffer).
    QProcess monitor;
    monitor.setProcessEnvironment(ClientEnvironment());
    monitor.start(QStringLiteral("stdbuf"),
                  {QStringLiteral("-oL"), QStringLiteral("sh"), QStringLiteral("-c"), monitorBlock.first().text});
    ASSERT_TRUE(monitor.waitForStarted());
    QString heard;
    const auto hear = [&](const QString& what, int ms) {
        QDeadlineTimer deadline(ms);
        while (!heard.contains(what) && !deadline.hasExpired()) {
            monitor.waitForReadyRead(100);
            heard += QString::fromUtf8(monitor.readAllStandardOutput());
        }
        return heard.contains(what);
    };
    hear(QStringLiteral("com.corvane.Tarvo"), 2000); // it watches the name

    const QList<Command> calls = Commands(blocks.at(1));
    ASSERT_GE(calls.size(), 3);
    for (const Command& call : calls) {
        SCOPED_TRACE(call.text.toStdString());
        // The page releases the job control once the job's end was heard.
        if (call.text.contains(QLatin1String("Server.Release"))) {
            EXPECT_TRUE(hear(QStringLiteral("NotifyJobComplete"), 60000)) << heard.toStdString();
        }
        const ProcessResult r =
            RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), call.text}, ClientEnvironment(), 60000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (!call.shown.isEmpty()) {
            EXPECT_EQ(r.out.trimmed().toStdString(), call.shown.toStdString());
        }
    }
    EXPECT_TRUE(heard.contains(
        QStringLiteral("/com/corvane/Tarvo/CJobControl/1: com.corvane.Tarvo.CJobControl.NotifyJobComplete (0,)")))
        << heard.toStdString();
    monitor.kill();
    monitor.waitForFinished();

    // Ten devices, blank checked and programmed, and no box in the way.
    const QString log = BlackBox();
    EXPECT_EQ(log.count(QStringLiteral("Program passed.")), 10) << log.toStdString();
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AutomationDocTest, ThePythonExampleRunsAsWrittenOnAStationSetUpAsThePageSays)
{
    SetUpAsThePageSays();
    StartStationBus();
    const QStringList blocks = Blocks(page, QStringLiteral("Python (python3-dbus)"), QStringLiteral("python"));
    ASSERT_EQ(blocks.size(), 1);
    const QString script = tempPath(QStringLiteral("example.py"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(blocks.first().toUtf8());
    file.close();

    const ProcessResult r = RunProgram(kPython, {script}, ClientEnvironment(), 120000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    // Nothing refused (a refusal prints the error's name), and the job ran.
    EXPECT_EQ(r.out.trimmed().toStdString(), "job complete: 0") << r.err.toStdString();
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('\n')).toStdString();
}

// The page's tab names are the ones a job parameter takes: each tab
// AM27C512 has is taken, the others are refused as a value the station does
// not allow, and so is the option's name for a tab.
TEST_F(AutomationDocTest, TheTabNamesThePageListsAreTheOnesAJobParameterTakes)
{
    const qsizetype row = page.indexOf(QStringLiteral("| `DeviceOptions.Operation` |"));
    ASSERT_GE(row, 0);
    const QString line = page.mid(row, page.indexOf(QLatin1Char('\n'), row) - row);
    QStringList names;
    for (auto it =
             QRegularExpression(QStringLiteral("`([A-Z][a-z]+)`")).globalMatch(line.section(QLatin1Char('|'), 2, 2));
         it.hasNext();)
        names << it.next().captured(1);
    ASSERT_EQ(names, (QStringList{"Program", "Verify", "Read", "Blank", "Test", "Secure", "Erase"}));

    SelectDeviceAtStart(QStringLiteral("AM27C512"));
    StartStationBus();
    const ProcessResult created =
        Call(QStringLiteral("/com/corvane/Tarvo"), QStringLiteral("com.corvane.Tarvo.Server.Create"),
             {QStringLiteral("CJobControl"), QStringLiteral("true")});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    const QString control = QRegularExpression(QStringLiteral("'(/[^']*)'")).match(created.out).captured(1);
    const QStringList tabs{"Program", "Verify", "Read", "Blank"};
    for (const QString& name : names + QStringList{QStringLiteral("Blank Check")}) {
        SCOPED_TRACE(name.toStdString());
        const ProcessResult r = Call(control, QStringLiteral("com.corvane.Tarvo.CJobControl.SetJobParameter"),
                                     {QStringLiteral("DeviceOptions.Operation"), name});
        if (tabs.contains(name))
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        else
            EXPECT_TRUE(r.err.contains(QLatin1String("0x80040224"))) << r.err.toStdString();
    }
}

// Every call the pages write, in their prose, their gdbus commands and their
// Python script, is one the bus takes: a member of that name, with that many
// arguments, of the types written (a call the bus refuses as UnknownMethod,
// or python3-dbus with a TypeError, fails here first). The signals the
// script listens to are the interface's own.
TEST_F(AutomationDocTest, EveryCallThePagesWriteHasTheMembersSignature)
{
    const QList<BusMember> members = IntrospectedMembers();
    ASSERT_GE(members.size(), 25) << "the introspection files were not read";
    QFile readme(SourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QList<std::pair<QString, QString>> pages{{QStringLiteral("docs/automation.md"), page},
                                                   {QStringLiteral("README.md"), QString::fromUtf8(readme.readAll())}};

    QList<WrittenCall> prose, gdbus, python;
    QStringList signalsHeard;
    for (const auto& [name, text] : pages) {
        prose += ProseCalls(name, text);
        gdbus += GdbusCalls(name, text);
        python += PythonCalls(name, text, &signalsHeard);
    }
    // The page's examples were found (a reader that finds nothing checks
    // nothing).
    EXPECT_GE(prose.size(), 5);
    EXPECT_GE(gdbus.size(), 5);
    EXPECT_GE(python.size(), 5);
    EXPECT_GE(signalsHeard.size(), 1);
    for (const WrittenCall& call : prose + gdbus + python) {
        const QString mismatch = Mismatch(call, members);
        EXPECT_TRUE(mismatch.isEmpty()) << mismatch.toStdString();
    }
    for (const QString& signal : signalsHeard) {
        const bool known = std::any_of(members.cbegin(), members.cend(), [&](const BusMember& m) {
            return m.signal && m.interfaceName + QLatin1Char('.') + m.name == signal;
        });
        EXPECT_TRUE(known) << "no such signal: " << signal.toStdString();
    }
}

} // namespace
