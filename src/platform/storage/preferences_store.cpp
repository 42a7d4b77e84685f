/*
 * Stores typed preferences as rows of key, type tag and value in one table on the shared
 * connection. Writing records the tag beside the value; reading looks at the tag first and uses it
 * to choose how the value column is decoded. Booleans are kept as integers and string lists as
 * JSON text, so the tag is what tells them from plain integers and strings. An unknown tag or a
 * malformed list throws instead of passing for an absent key.
 */
#include "platform/storage/preferences_store.h"

#include "platform/storage/sqlite_connection.h"
#include "platform/storage/storage_error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <iterator>

namespace zuvelo {

namespace {

// Stored type tags; the value column keeps SQLite's own integer, real or text.
const char* const kTypeTags[] = {"bool", "int", "double", "string", "string_list"};

// The position in kTypeTags is the enum value: "string" sits at index 3, so PreferenceType(3) must
// be String. The table and the enum have to keep the same order, and a changed tag would make rows
// already stored under the old one unreadable.
std::optional<PreferenceType> typeFromTag(const QString& tag)
{
    for (int i = 0; i < int(std::size(kTypeTags)); ++i) {
        if (tag == QLatin1String(kTypeTags[i]))
            return PreferenceType(i);
    }
    return std::nullopt;
}

QStringList decodeList(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw StorageError(QStringLiteral("Stored string list is not a JSON array"));
    QStringList list;
    for (const QJsonValue item : document.array()) {
        // One wrong element rejects the whole list: ["a", 1] throws rather than returning just
        // "a".
        if (!item.isString())
            throw StorageError(QStringLiteral("Stored string list holds a value that is not a string"));
        list << item.toString();
    }
    return list;
}

} // namespace

PreferencesStore::PreferencesStore(std::shared_ptr<SqliteConnection> connection)
    : m_connection(std::move(connection))
{}

void PreferencesStore::createTable(SqliteConnection& connection)
{
    // The value column has no declared type, so SQLite applies no conversion to what is bound.
    // With a TEXT column the integer 1 would come back as the text '1'.
    connection.exec("CREATE TABLE IF NOT EXISTS preferences "
                    "(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)");
}

QString PreferencesStore::typeName(PreferenceType type)
{
    // The reverse of typeFromTag, indexing the same table by enum value.
    return QString::fromLatin1(kTypeTags[int(type)]);
}

std::optional<PreferenceValue> PreferencesStore::value(const QString& key) const
{
    auto query = m_connection->statement("SELECT type, value FROM preferences WHERE key = ?1");
    query.bind(1, key);
    if (!query.next())
        return std::nullopt;
    const auto type = typeFromTag(query.text(0));
    if (!type)
        throw StorageError(QStringLiteral("Preference '%1' has an unknown stored type").arg(key));
    // The tag decides, not SQLite's storage class: an integer 1 is true under "bool" and the
    // number 1 under "int".
    switch (*type) {
    case PreferenceType::Bool:
        return PreferenceValue(query.integer(1) != 0);
    case PreferenceType::Int:
        return PreferenceValue(query.integer(1));
    case PreferenceType::Double:
        return PreferenceValue(query.real(1));
    case PreferenceType::String:
        return PreferenceValue(query.text(1));
    case PreferenceType::StringList:
        return PreferenceValue(decodeList(query.text(1)));
    }
    return std::nullopt;
}

std::optional<PreferenceValue> PreferencesStore::value(const QString& key, PreferenceType expected) const
{
    auto stored = value(key);
    // An absent key passes through as nullopt without a type check. Nothing is converted, so a
    // stored Int asked for as Double throws.
    if (stored && typeOf(*stored) != expected)
        throw PreferenceTypeError(QStringLiteral("Preference '%1' holds a %2, not a %3")
                                      .arg(key, typeName(typeOf(*stored)), typeName(expected)));
    return stored;
}

void PreferencesStore::set(const QString& key, const PreferenceValue& value)
{
    m_connection->transaction([&] {
        // Type and value are replaced together, so a key may change type without its tag going
        // stale: setting the text "5" over the integer 5 turns "int" into "string" in the same
        // update.
        auto query = m_connection->statement("INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3) "
                                             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                                             "value = excluded.value");
        query.bind(1, key);
        query.bind(2, typeName(typeOf(value)));
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // A bool is widened to an integer 1 or 0, and a list becomes compact JSON such as
                // ["a","b"], the form decodeList expects. The remaining types go to a matching
                // bind overload, so a new variant type needs such an overload, or a branch here,
                // besides its tag and its case in value().
                if constexpr (std::is_same_v<T, bool>)
                    query.bind(3, qint64(v ? 1 : 0));
                else if constexpr (std::is_same_v<T, QStringList>)
                    query.bind(
                        3, QString::fromUtf8(
                               QJsonDocument(QJsonArray::fromStringList(v)).toJson(QJsonDocument::Compact)));
                else
                    query.bind(3, v);
            },
            value);
        query.run();
    });
}

bool PreferencesStore::contains(const QString& key) const
{
    auto query = m_connection->statement("SELECT 1 FROM preferences WHERE key = ?1");
    query.bind(1, key);
    return query.next();
}

void PreferencesStore::remove(const QString& key)
{
    m_connection->transaction([&] {
        auto query = m_connection->statement("DELETE FROM preferences WHERE key = ?1");
        query.bind(1, key);
        // Removing an absent key deletes no rows and is not an error.
        query.run();
    });
}

QStringList PreferencesStore::keys() const
{
    QStringList result;
    // No collation is named, so SQLite compares the keys byte by byte: "Zoom" comes before
    // "audio".
    auto query = m_connection->statement("SELECT key FROM preferences ORDER BY key");
    while (query.next())
        result << query.text(0);
    return result;
}

} // namespace zuvelo
