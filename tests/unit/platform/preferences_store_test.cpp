/*
 * The tests here drive preference storage through real BoxStore folders, each in its own temporary
 * directory, so what is written must survive closing and reopening the store. Values carry their
 * type: a read that asks for another type throws, while a missing key gives an empty optional. Two
 * stores open on one folder see each other's writes and removals.
 */
#include "platform/storage/box_store.h"
#include "platform/storage/storage_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace zuvelo;

namespace {

TEST(PreferencesStore, EveryTypeReadsBackAsWrittenAcrossReopen)
{
    QTemporaryDir dir;
    // The values are ones a loose format would change: the 64-bit limits do not fit a double
    // exactly, 2.0 could return as an integer, and the list keeps its order, its duplicate and its
    // empty entry.
    const std::vector<std::pair<QString, PreferenceValue>> cases = {
        {u"flag_true"_qs, true},
        {u"flag_false"_qs, false},
        {u"int_max"_qs, std::numeric_limits<qint64>::max()},
        {u"int_min"_qs, std::numeric_limits<qint64>::min()},
        {u"tenth"_qs, 0.1},
        {u"whole_double"_qs, 2.0},
        {u"text"_qs, u"quote \" and \u00e9 and \U0001F600"_qs},
        {u"empty_text"_qs, QString()},
        {u"list"_qs, QStringList{u"b"_qs, u"a"_qs, u"b"_qs, u""_qs}},
        {u"empty_list"_qs, QStringList{}},
    };
    {
        BoxStore store(dir.path());
        PreferencesStore prefs = store.preferences();
        for (const auto& [key, value] : cases)
            prefs.set(key, value);
    }
    // The store is a temporary that is gone after this line, so the reads below need a preferences
    // object that outlives it.
    const PreferencesStore prefs = BoxStore(dir.path()).preferences();
    for (const auto& [key, value] : cases) {
        const auto stored = prefs.value(key, PreferencesStore::typeOf(value));
        ASSERT_TRUE(stored.has_value()) << key.toStdString();
        EXPECT_EQ(*stored, value) << key.toStdString();
    }
    EXPECT_FALSE(prefs.value(u"absent"_qs).has_value());
    EXPECT_FALSE(prefs.get<bool>(u"absent"_qs).has_value());
}

TEST(PreferencesStore, AnotherTypeIsAnErrorNamingBothTypes)
{
    QTemporaryDir dir;
    BoxStore store(dir.path());
    PreferencesStore prefs = store.preferences();
    prefs.set(u"autoplay"_qs, u"yes"_qs);
    try {
        prefs.get<bool>(u"autoplay"_qs);
        FAIL() << "no error";
    } catch (const PreferenceTypeError& e) {
        EXPECT_STREQ(e.what(), "Preference 'autoplay' holds a string, not a bool");
    }
    // 1 stored as an int is not a double nor a bool.
    prefs.set(u"count"_qs, qint64(1));
    // Numbers are not converted, even where 1 would fit the requested type exactly.
    EXPECT_THROW(prefs.get<double>(u"count"_qs), PreferenceTypeError);
    EXPECT_THROW(prefs.get<bool>(u"count"_qs), PreferenceTypeError);
    // A rewrite with another type changes the type.
    prefs.set(u"count"_qs, true);
    EXPECT_EQ(prefs.get<bool>(u"count"_qs), true);
}

TEST(PreferencesStore, WriteIsVisibleAtOnceToOtherConnectionsAndRemovable)
{
    QTemporaryDir dir;
    BoxStore writer(dir.path());
    BoxStore reader(dir.path());
    writer.preferences().set(u"favorites"_qs, QStringList{u"1"_qs});
    EXPECT_EQ(reader.preferences().get<QStringList>(u"favorites"_qs), QStringList{u"1"_qs});
    writer.preferences().remove(u"favorites"_qs);
    EXPECT_FALSE(reader.preferences().contains(u"favorites"_qs));
    EXPECT_TRUE(reader.preferences().keys().isEmpty());
}

} // namespace
