// The settings hive's text: any input is read or refused, a hive that is read
// writes out to a text that reads back to the same text, and every value and
// subkey read is found again by its name in any letter case.

#include "FuzzSupport.h"

#include "platform/RegistryHive.h"

namespace {

void CheckFoundByFoldedNames(const reg::hive::Key& key)
{
    for (const reg::hive::Value& value : key.values())
        fuzz::Check(key.value(value.name.toCaseFolded()) == &value, "a value is not found by its folded name");
    for (const auto& subkey : key.subkeys()) {
        fuzz::Check(key.subkey(subkey->name().toCaseFolded()) == subkey.get(),
                    "a subkey is not found by its folded name");
        CheckFoundByFoldedNames(*subkey);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const auto root =
        reg::hive::Parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!root)
        return 0;
    CheckFoundByFoldedNames(*root);
    const QByteArray text = reg::hive::Serialize(*root);
    const auto again = reg::hive::Parse(text, &error);
    fuzz::Check(again != nullptr, "a written hive is refused");
    fuzz::Check(reg::hive::Serialize(*again) == text, "a written hive reads back otherwise");
    return 0;
}
