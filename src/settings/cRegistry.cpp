/*
 * Reads, writes and deletes registry values and keys for cRegistry, whose state (root, section
 * path, value name, value type, default, remote machine, expand-on-read flag) is set through
 * setters and then used by each call. Reads go to the remote machine when one is set and return
 * the default on any failure instead of throwing. Writes encode every value by the current value
 * type through Encoded, then WriteEntries opens or creates the key and stores them. Key creation,
 * deletion, existence checks and enumeration always use the local root. All failures surface as
 * AutomationError thrown by Raise.
 */
#include "settings/cRegistry.h"

#include "platform/AppInfo.h"
#include "platform/AutomationError.h"
#include "platform/Registry.h"

#include <QtEndian>

#include <limits>
#include <optional>

namespace {

// Closes a registry handle when it goes out of scope (also when a write
// throws).
class OpenKey
{
public:
    OpenKey() = default;
    // Copying is refused so each handle is closed exactly once.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey()
    {
        // Zero means nothing was opened, for example when no remote connection was made.
        if (m_key)
            reg::RegCloseKey(m_key);
    }
    // Open, create and connect calls write the new handle through this pointer.
    reg::HKEY* out() { return &m_key; }
    reg::HKEY get() const { return m_key; }

private:
    reg::HKEY m_key = 0;
};

// A negative qint32 root is reinterpreted as its unsigned 32-bit pattern before becoming a handle,
// so -1 becomes 0xFFFFFFFF.
reg::HKEY Handle(qint32 root)
{
    return reg::HKEY(quint32(root));
}

// A value as text, as the program writes it: Booleans as the words True and
// False, nothing as "".
QString Text(const QVariant& value)
{
    // Bool is tested first because QVariant::toString would give lowercase "true" and "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// A whole number that fits a DWORD (signed or not); other kinds are refused.
std::optional<quint32> Dword(const QVariant& value)
{
    // Accepted range runs from the lowest qint32 to the highest quint32, so both -1 and 4294967295
    // fit while 4294967296 is refused; strings, floating-point values and Booleans fall to the
    // default case.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const qlonglong number = value.toLongLong();
        if (number < std::numeric_limits<qint32>::min() || number > qlonglong(std::numeric_limits<quint32>::max()))
            return std::nullopt;
        // A negative number keeps its bit pattern: -1 becomes 0xFFFFFFFF.
        return quint32(number);
    }
    // Checked as unsigned so large values are never read through a signed conversion.
    case QMetaType::ULongLong:
        if (value.toULongLong() > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return quint32(value.toULongLong());
    default: return std::nullopt;
    }
}

// Text is stored as REG_EXPAND_SZ when it holds a "%" with another "%" at
// least two places after it (so "%%" and "100%" stay REG_SZ).
bool NeedsExpansion(const QString& text)
{
    const qsizetype first = text.indexOf(u'%');
    // "%A%": first is 0, the search from 2 finds the "%" at 2, so the text needs expansion.
    return first >= 0 && text.indexOf(u'%', first + 2) >= 0;
}

// String data without their terminating NUL.
QString StringData(QByteArray data)
{
    // Only one trailing NUL is removed, so REG_MULTI_SZ data keeps its inner separators and any
    // second terminator.
    if (data.endsWith('\0'))
        data.chop(1);
    return QString::fromUtf8(data);
}

} // namespace

void cRegistry::Machine(const QString& name)
{
    // Names shorter than three characters clear the machine, so reads stay local; "srv" becomes
    // "\\srv", and "\\srv" is kept as given.
    if (name.size() < 3)
        m_machine.clear();
    else if (name.startsWith(QStringLiteral("\\\\")))
        m_machine = name;
    else
        m_machine = QStringLiteral("\\\\") + name;
}

bool cRegistry::KeyExists()
{
    OpenKey key;
    // The key is only opened to test it and is closed again when this method returns.
    return reg::RegOpenKeyEx(Handle(m_classKey), m_sectionKey, key.out()) == reg::ERROR_SUCCESS;
}

bool cRegistry::CreateKey()
{
    OpenKey key;
    if (reg::RegCreateKeyEx(Handle(m_classKey), m_sectionKey, key.out()) != reg::ERROR_SUCCESS)
        Raise(ErrorNumber, QStringLiteral("Failed to create registry Key: '") + m_sectionKey);
    return true;
}

bool cRegistry::DeleteKey()
{
    // Deletes m_sectionKey under the root; the error text shows the root as a number.
    if (reg::RegDeleteKey(Handle(m_classKey), m_sectionKey) != reg::ERROR_SUCCESS)
        Raise(ErrorNumber,
              QStringLiteral("Failed to delete registry Key: '%1',Section: '%2").arg(Root(), m_sectionKey));
    return true;
}

bool cRegistry::DeleteValue()
{
    OpenKey key;
    if (reg::RegOpenKeyEx(Handle(m_classKey), m_sectionKey, key.out()) != reg::ERROR_SUCCESS)
        Raise(ErrorNumber,
              QStringLiteral("Failed to open key '%1',Section: '%2' for delete access").arg(Root(), m_sectionKey));
    // The value named by m_valueKey is deleted from the key opened just above.
    if (reg::RegDeleteValue(key.get(), m_valueKey) != reg::ERROR_SUCCESS)
        Raise(ErrorNumber,
              QStringLiteral("Failed to delete registry Key: '%1',Section: '%2',Key: '%3")
                  .arg(Root(), m_sectionKey, m_valueKey));
    return true;
}

QVariant cRegistry::Value()
{
    // Holds the remote handle only; the predefined root itself is never closed because this stays
    // zero when there is no machine.
    OpenKey connection;
    reg::HKEY root = Handle(m_classKey);
    if (!m_machine.isEmpty()) {
        if (reg::RegConnectRegistry(m_machine, root, connection.out()) != reg::ERROR_SUCCESS)
            return m_default;
        root = connection.get();
    }
    reg::ValueType type = reg::REG_NONE;
    QByteArray data;
    if (reg::RegGetValue(root, m_sectionKey, m_valueKey, &type, &data) != reg::ERROR_SUCCESS)
        return m_default;

    // Updated only after a successful read, so a later write is encoded by the type that was last
    // read.
    m_valueType = qint32(type);
    switch (type) {
    case reg::REG_SZ:
    case reg::REG_MULTI_SZ: return StringData(data);
    // m_expandOnRead decides whether %NAME% references are replaced by ExpandEnvStr.
    case reg::REG_EXPAND_SZ: return m_expandOnRead ? ExpandEnvStr(StringData(data)) : StringData(data);
    case reg::REG_DWORD:
    case reg::REG_DWORD_BIG_ENDIAN: {
        // Short data is padded with zeros and longer data cut to four bytes, so bytes 01 00 read
        // as 1.
        const QByteArray bytes = data.leftJustified(4, '\0', true);
        const qint32 number = qFromLittleEndian<qint32>(bytes.constData());
        // Big-endian data is read little-endian and then swapped: stored 00 00 00 01 reads as
        // 0x01000000 and swaps back to 1.
        return type == reg::REG_DWORD ? number : SwapEndian(number);
    }
    default:
        // Exactly the stored bytes (not one more).
        return data;
    }
}

// shownName and shownValue only feed error text; the key is created if missing, and OpenKey closes
// both handles even when Raise throws.
void cRegistry::WriteEntries(const QList<reg::ValueEntry>& entries, const QString& shownName,
                             const QVariant& shownValue) const
{
    OpenKey connection;
    reg::HKEY root = Handle(m_classKey);
    if (!m_machine.isEmpty()) {
        if (reg::RegConnectRegistry(m_machine, root, connection.out()) != reg::ERROR_SUCCESS)
            Raise(ErrorNumber, SetFailureText(shownName, shownValue));
        root = connection.get();
    }
    OpenKey key;
    if (reg::RegCreateKeyEx(root, m_sectionKey, key.out()) != reg::ERROR_SUCCESS)
        Raise(ErrorNumber, SetFailureText(shownName, shownValue));
    // One entry goes through RegSetValueEx, several through RegSetValuesEx in one call.
    const long rc = entries.size() == 1
        ? reg::RegSetValueEx(key.get(), entries.first().name, entries.first().type, entries.first().data)
        : reg::RegSetValuesEx(key.get(), entries);
    if (rc != reg::ERROR_SUCCESS)
        Raise(WriteErrorNumber, SetFailureText(shownName, shownValue));
}

// The stored kind comes from m_valueType, not from the variant's own type.
reg::ValueEntry cRegistry::Encoded(const QString& name, const QVariant& value) const
{
    reg::ValueEntry entry;
    entry.name = name;
    switch (m_valueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = Text(value);
        // A REG_SZ setting can still store REG_EXPAND_SZ when the text has two suitably placed "%"
        // signs.
        entry.type = NeedsExpansion(text) ? reg::REG_EXPAND_SZ : reg::REG_SZ;
        // Stored as UTF-8 with exactly one terminating NUL.
        entry.data = text.toUtf8() + '\0';
        break;
    }
    case REG_BINARY:
        // Binary data must already be a QByteArray; any other variant is refused.
        if (value.typeId() != QMetaType::QByteArray)
            Raise(ErrorNumber, QStringLiteral("Application-defined or object-defined error"));
        entry.type = reg::REG_BINARY;
        entry.data = value.toByteArray();
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
        // A value that is no whole number is refused rather than silently
        // left unwritten.
        const std::optional<quint32> number = Dword(value);
        if (!number)
            Raise(WriteErrorNumber, SetFailureText(value));
        entry.type = reg::REG_DWORD;
        entry.data.resize(4);
        // Stored as four little-endian bytes, so 1 becomes 01 00 00 00.
        qToLittleEndian(*number, entry.data.data());
        break;
    }
    // Any other value type is refused, and nothing is written.
    default: Raise(WriteErrorNumber, SetFailureText(value));
    }
    return entry;
}

void cRegistry::Value(const QVariant& value)
{
    // Encoding happens before any key is opened, so an unencodable value raises without touching
    // the registry.
    WriteEntries({Encoded(m_valueKey, value)}, m_valueKey, value);
}

void cRegistry::Values(const QList<std::pair<QString, QVariant>>& values)
{
    if (values.isEmpty())
        return;
    // Every value is converted before anything is written, so a value that
    // cannot be stored leaves the key as it was.
    QList<reg::ValueEntry> entries;
    entries.reserve(values.size());
    for (const auto& [name, value] : values)
        entries.append(Encoded(name, value));
    // Error text names the first pair even when the failing write concerns a later one.
    WriteEntries(entries, values.first().first, values.first().second);
}

bool cRegistry::EnumerateValues(QStringList& names, qint32& count)
{
    names.clear();
    count = 0;
    OpenKey key;
    // A key that cannot be opened leaves names empty and count zero, yet the method still returns
    // true.
    if (reg::RegOpenKeyEx(Handle(m_classKey), m_sectionKey, key.out()) == reg::ERROR_SUCCESS)
        reg::RegEnumValueNames(key.get(), &names);
    count = qint32(names.size());
    return true;
}

bool cRegistry::EnumerateSections(QStringList& names, qint32& count)
{
    names.clear();
    count = 0;
    OpenKey key;
    if (reg::RegOpenKeyEx(Handle(m_classKey), m_sectionKey, key.out()) == reg::ERROR_SUCCESS)
        reg::RegEnumKeyNames(key.get(), &names);
    count = qint32(names.size());
    return true;
}

bool cRegistry::CreateEXEAssociation(const QString& programPath, const QString& className,
                                     const QString& classDescription, const QString& fileExtension,
                                     const QString& openMenuText, bool supportPrint, const QString& printMenuText,
                                     bool supportNew, const QString& newMenuText, bool supportInstall,
                                     const QString& installMenuText, qint32 defaultIcon)
{
    QString path = programPath.trimmed();
    // "C:\app.exe" becomes "\"C:\app.exe\""; a lone quote becomes two quotes because of the size
    // check, and an already quoted path is kept.
    if (!path.startsWith(u'"'))
        path.prepend(u'"');
    if (!path.endsWith(u'"') || path.size() == 1)
        path.append(u'"');

    auto orDefault = [](const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; };
    // Each write replaces the section key, so after this method the section is the last key
    // written and the root is HKEY_LOCAL_MACHINE.
    auto write = [this](const QString& key, const QString& value) {
        SectionKey(key);
        SetClassesValue(value);
    };

    ValueType(REG_SZ);
    // An empty value name targets each key's default, unnamed value.
    ValueKey(QString());
    write(QStringLiteral(".") + fileExtension, className);
    write(className, classDescription);
    write(className + QStringLiteral("\\shell\\open"), orDefault(openMenuText, QStringLiteral("&Open")));
    // The command holds one "%" only, so NeedsExpansion keeps it REG_SZ.
    write(className + QStringLiteral("\\shell\\open\\command"), path + QStringLiteral(" \"%1\""));
    if (supportPrint) {
        write(className + QStringLiteral("\\shell\\print"), orDefault(printMenuText, QStringLiteral("&Print")));
        write(className + QStringLiteral("\\shell\\print\\command"), path + QStringLiteral(" /p \"%1\""));
    }
    if (supportInstall) {
        write(className + QStringLiteral("\\shell\\add"),
              orDefault(installMenuText, QStringLiteral("&Install ") + fileExtension));
        write(className + QStringLiteral("\\shell\\add\\command"), path + QStringLiteral(" /a \"%1\""));
    }
    if (supportNew) {
        write(className + QStringLiteral("\\shell\\new"), orDefault(newMenuText, QStringLiteral("&New")));
        write(className + QStringLiteral("\\shell\\new\\command"), path + QStringLiteral(" /n \"%1\""));
    }
    // Any index below zero skips the icon; 0 writes "\"C:\app.exe\",0".
    if (defaultIcon > -1)
        write(className + QStringLiteral("\\DefaultIcon"), path + u',' + QString::number(defaultIcon));
    return true;
}

bool cRegistry::CreateAdditionalEXEAssociations(const QString& className, const QVariantList& items)
{
    // Items are flat Name, Text, Command triples: six items make two verbs, four raise.
    if (items.size() % 3 != 0)
        Raise(ErrorNumber,
              QStringLiteral(
                  "Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command"));
    ClassKey(HKEY_CLASSES_ROOT);
    SectionKey(className);
    // The class must already exist under the local HKEY_CLASSES_ROOT.
    if (!KeyExists())
        Raise(ErrorNumber, QStringLiteral("Error - attempt to create additional associations before class defined."));
    ValueType(REG_SZ);
    ValueKey(QString());
    for (qsizetype i = 0; i < items.size(); i += 3) {
        // Each item passes through Text, so a Boolean verb name becomes "True" or "False".
        const QString key = className + QStringLiteral("\\shell\\") + Text(items.at(i));
        SectionKey(key);
        SetClassesValue(Text(items.at(i + 1)));
        SectionKey(key + QStringLiteral("\\command"));
        SetClassesValue(Text(items.at(i + 2)));
    }
    return true;
}

QVariant cRegistry::ValueEx(qint32 root, const QString& sectionKey, const QString& valueKey, qint32 valueType,
                            const QVariant& defaultValue)
{
    // Every setting is overwritten and stays in place for later calls.
    ClassKey(root);
    SectionKey(sectionKey);
    ValueKey(valueKey);
    ValueType(valueType);
    Default(defaultValue);
    return Value();
}

void cRegistry::ValueEx(qint32 root, const QString& sectionKey, const QString& valueKey, qint32 valueType,
                        const QVariant& defaultValue, const QVariant& value)
{
    ClassKey(root);
    SectionKey(sectionKey);
    ValueKey(valueKey);
    ValueType(valueType);
    Default(defaultValue);
    // Empty text for REG_SZ writes the default instead; other types write the value as given.
    if (valueType == REG_SZ && Text(value).isEmpty())
        Value(defaultValue);
    else
        Value(value);
}

// Writes the text under HKCR and again under HKLM\SOFTWARE\Classes; the root
// stays HKLM afterwards.
void cRegistry::SetClassesValue(const QString& value)
{
    // If this first write throws, the root is already HKEY_CLASSES_ROOT but the section is
    // unchanged.
    ClassKey(HKEY_CLASSES_ROOT);
    Value(value);
    const QString section = m_sectionKey;
    ClassKey(HKEY_LOCAL_MACHINE);
    SectionKey(QStringLiteral("SOFTWARE\\Classes\\") + section);
    // On failure the section is restored before the error is rethrown, so callers see their own
    // section again.
    try {
        Value(value);
    } catch (...) {
        SectionKey(section);
        throw;
    }
    SectionKey(section);
}

qint32 cRegistry::SwapEndian(qint32 value)
{
    // 0x01020304 becomes 0x04030201.
    return qbswap(value);
}

// %NAME% becomes the environment variable's value; a name that is not set,
// and "%%", stay as they are.
QString cRegistry::ExpandEnvStr(const QString& text)
{
    // "%X%y" with X unset: the first pass appends "%X" and resumes at the second "%", the next
    // finds no closing "%" and appends "%y", giving "%X%y" unchanged.
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        if (close < 0) {
            result += QStringView(text).sliced(pos);
            break;
        }
        result += QStringView(text).sliced(pos, open - pos);
        const QString name = text.sliced(open + 1, close - open - 1);
        // Names are looked up in the local 8-bit encoding; an empty name, as in "%%", is never
        // looked up.
        const QByteArray variable = name.toLocal8Bit();
        if (!name.isEmpty() && qEnvironmentVariableIsSet(variable.constData())) {
            result += qEnvironmentVariable(variable.constData());
            pos = close + 1;
        } else {
            // Keep the "%" and look for a name from the next "%" on.
            result += QStringView(text).sliced(open, close - open);
            pos = close;
        }
    }
    return result;
}

void cRegistry::Raise(qint32 number, const QString& description) const
{
    // Always throws; the error source is the executable name plus ".cRegistry".
    throw AutomationError(number, appinfo::ExeName() + QStringLiteral(".cRegistry"), description);
}

QString cRegistry::Root() const
{
    // The root is shown as its signed number, not as a name.
    return QString::number(m_classKey);
}

QString cRegistry::SetFailureText(const QVariant& value) const
{
    return SetFailureText(m_valueKey, value);
}

QString cRegistry::SetFailureText(const QString& valueName, const QVariant& value) const
{
    // The value is formatted through Text, so Booleans appear as True or False.
    return QStringLiteral("Failed to set registry value Key: '%1',Section: '%2',Key: '%3' to value: '%4'")
        .arg(Root(), m_sectionKey, valueName, Text(value));
}
