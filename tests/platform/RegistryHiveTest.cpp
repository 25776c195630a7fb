// A key with many values or subkeys: found by any letter case, written once,
// kept in the order first written, through removals and additions, and the
// same after a trip through the hive's text.

#include "platform/RegistryHive.h"

#include <functional>
#include <gtest/gtest.h>

using namespace reg;

namespace {

QByteArray Data(int i)
{
    return QByteArray::number(i) + '\0';
}

} // namespace

TEST(RegistryHiveTest, ManyEntriesOfOneKeyAreFoundByAnyCaseAndKeepTheirOrder)
{
    hive::Key root;
    hive::Key& key = *root.addSubkey(QStringLiteral("Bulk"));
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(key.setValue(QStringLiteral("Value%1").arg(i), REG_SZ, Data(i)));
        ASSERT_NE(key.addSubkey(QStringLiteral("Sub%1").arg(i)), nullptr);
    }
    // Another case names the same entry: found, changed in place.
    ASSERT_NE(key.value(u"VALUE57"), nullptr);
    EXPECT_EQ(key.value(u"VALUE57")->data, Data(57));
    EXPECT_TRUE(key.setValue(QStringLiteral("value57"), REG_SZ, Data(570)));
    EXPECT_EQ(key.values().size(), 100u);
    EXPECT_EQ(key.values()[57].name, QStringLiteral("Value57"));
    EXPECT_EQ(key.addSubkey(QStringLiteral("SUB3")), key.subkeys()[3].get());
    EXPECT_EQ(key.subkeys().size(), 100u);

    // A removal moves the entries behind it; each is still found.
    EXPECT_TRUE(key.removeValue(u"value10"));
    EXPECT_TRUE(key.removeSubkey(u"sub10"));
    EXPECT_FALSE(key.removeValue(u"value10"));
    EXPECT_EQ(key.value(u"Value10"), nullptr);
    EXPECT_EQ(key.subkey(u"Sub10"), nullptr);
    for (int i = 11; i < 100; ++i) {
        ASSERT_NE(key.value(QStringLiteral("value%1").arg(i)), nullptr) << i;
        EXPECT_EQ(key.value(QStringLiteral("value%1").arg(i))->data, Data(i == 57 ? 570 : i));
        EXPECT_EQ(key.subkey(QStringLiteral("SUB%1").arg(i))->name(), QStringLiteral("Sub%1").arg(i));
    }
    EXPECT_TRUE(key.setValue(QStringLiteral("Value10"), REG_SZ, Data(10)));
    EXPECT_EQ(key.values().back().name, QStringLiteral("Value10"));
    EXPECT_EQ(key.value(u"VALUE10"), &key.values().back());

    // Through the text: the same entries in the same order.
    QString error;
    const auto back = hive::Parse(hive::Serialize(root), &error);
    ASSERT_NE(back, nullptr) << error.toStdString();
    const hive::Key* bulk = back->subkey(u"BULK");
    ASSERT_NE(bulk, nullptr);
    ASSERT_EQ(bulk->values().size(), 100u);
    ASSERT_EQ(bulk->subkeys().size(), 99u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(bulk->values()[i].name, key.values()[i].name);
    EXPECT_EQ(bulk->value(u"value57")->data, Data(570));
}

// Names beyond ASCII match in any letter case as Windows matches them, in a
// small key (searched in place) as in a large one (found through its index):
// letters with accents, Greek, a sign that folds to an ASCII letter, and
// letters beyond U+FFFF (a surrogate pair).
TEST(RegistryHiveTest, NamesBeyondAsciiMatchInAnyCaseInSmallAndLargeKeys)
{
    const struct
    {
        const char16_t* stored;
        const char16_t* asked;
        bool same;
    } cases[] = {
        {.stored = u"Grüße", .asked = u"GRÜßE", .same = true},
        {.stored = u"Grüße", .asked = u"GRÜSSE", .same = false}, // ß is not SS here
        {.stored = u"ΣΊΣΥΦΟΣ", .asked = u"σίσυφος", .same = true},
        {.stored = u"Kelvin", .asked = u"\u212Aelvin", .same = true},      // the Kelvin sign
        {.stored = u"\U00010400x", .asked = u"\U00010428X", .same = true}, // Deseret capital, small
        {.stored = u"\U00010400x", .asked = u"\U00010401x", .same = false},
        {.stored = u"Ände", .asked = u"ände", .same = true},
        {.stored = u"Ände", .asked = u"Ande", .same = false},
    };
    for (const size_t others : {size_t(0), size_t(40)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString() + " / " + QString::fromUtf16(c.asked).toStdString()
                         + (others ? " in a large key" : " in a small key"));
            hive::Key key;
            for (size_t i = 0; i < others; ++i) {
                key.setValue(QStringLiteral("Other%1").arg(i), REG_SZ, Data(int(i)));
                key.addSubkey(QStringLiteral("Other%1").arg(i));
            }
            const QString stored = QString::fromUtf16(c.stored);
            const QString asked = QString::fromUtf16(c.asked);
            key.setValue(stored, REG_SZ, Data(1));
            hive::Key* sub = key.addSubkey(stored);
            EXPECT_EQ(key.value(asked) != nullptr, c.same);
            EXPECT_EQ(key.subkey(asked), c.same ? sub : nullptr);
            // Written under the other name: the same value again, or another.
            EXPECT_TRUE(key.setValue(asked, REG_SZ, Data(2)));
            EXPECT_EQ(key.values().size(), others + (c.same ? 1 : 2));
            EXPECT_EQ(key.value(stored)->data, Data(c.same ? 2 : 1));
        }
    }
}

// The text of a hive follows every change made after it was last written
// (a key's values are encoded once and kept until they change): a value
// added, changed, written again as it was, removed, in the root and below.
TEST(RegistryHiveTest, TheTextFollowsEachChangeAfterASave)
{
    hive::Key root;
    hive::Key& big = *root.addSubkey(QStringLiteral("Big"));
    hive::Key& small = *root.addSubkey(QStringLiteral("Small"));
    for (int i = 0; i < 50; ++i)
        big.setValue(QStringLiteral("V%1").arg(i), REG_SZ, Data(i));
    root.setValue(QString(), REG_SZ, Data(1));
    const std::function<void()> changes[] = {
        [&] { small.setValue(QStringLiteral("Added"), REG_SZ, Data(7)); },
        [&] { big.setValue(QStringLiteral("v3"), REG_SZ, Data(300)); },
        [&] { big.setValue(QStringLiteral("V4"), REG_DWORD, Data(4)); },
        [&] { big.removeValue(u"V5"); },
        [&] { root.setValue(QString(), REG_SZ, Data(2)); },
        [&] { small.removeValue(u"added"); },
        [&] { big.setValue(QStringLiteral("V6"), REG_SZ, Data(6)); }, // as it was
    };
    int n = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(n++);
        hive::Serialize(root); // the text as a save wrote it
        change();
        // The text of a fresh tree with the same entries, encoded anew.
        QString error;
        const auto copy = hive::Parse(hive::Serialize(root), &error);
        ASSERT_NE(copy, nullptr) << error.toStdString();
        hive::Key fresh;
        fresh.setValue(QString(), REG_SZ, root.values().front().data);
        for (const hive::Key* from : {&big, &small}) {
            hive::Key& to = *fresh.addSubkey(from->name());
            for (const hive::Value& value : from->values())
                to.setValue(value.name, value.type, value.data);
        }
        EXPECT_EQ(hive::Serialize(*copy), hive::Serialize(fresh));
    }
}
