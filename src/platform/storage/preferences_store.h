#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace zuvelo {

class SqliteConnection;

// The kinds of value a preference can hold; the order matches PreferenceValue's alternatives.
enum class PreferenceType { Bool, Int, Double, String, StringList };

using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;

// Typed key-value preferences in the database beside the boxes. A value reads back with the type
// it was written with; asking for another type throws PreferenceTypeError. A write is committed
// before set() returns, so every later read (on any connection) sees it.
// Threading: as the BoxStore that made it.
class PreferencesStore {
public:
    explicit PreferencesStore(std::shared_ptr<SqliteConnection> connection);

    // None when the key is absent.
    std::optional<PreferenceValue> value(const QString& key) const;
    // None when absent; PreferenceTypeError when stored with another type.
    std::optional<PreferenceValue> value(const QString& key, PreferenceType expected) const;

    template <typename T> std::optional<T> get(const QString& key) const
    {
        const auto stored = value(key, typeFor<T>());
        if (!stored)
            return std::nullopt;
        return std::get<T>(*stored);
    }

    void set(const QString& key, const PreferenceValue& value);
    bool contains(const QString& key) const;
    void remove(const QString& key);
    QStringList keys() const;

    static PreferenceType typeOf(const PreferenceValue& value) { return PreferenceType(value.index()); }
    static QString typeName(PreferenceType type);

    template <typename T> static constexpr PreferenceType typeFor()
    {
        if constexpr (std::is_same_v<T, bool>)
            return PreferenceType::Bool;
        else if constexpr (std::is_same_v<T, qint64>)
            return PreferenceType::Int;
        else if constexpr (std::is_same_v<T, double>)
            return PreferenceType::Double;
        else if constexpr (std::is_same_v<T, QString>)
            return PreferenceType::String;
        else {
            static_assert(std::is_same_v<T, QStringList>, "not a preference type");
            return PreferenceType::StringList;
        }
    }

private:
    friend class BoxStore;
    static void createTable(SqliteConnection& connection);

    std::shared_ptr<SqliteConnection> m_connection;
};

} // namespace zuvelo
