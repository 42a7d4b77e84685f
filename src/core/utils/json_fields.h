#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Strict readers and null-aware writers for the JSON forms of the records. A reader fails as a
// whole (JsonReadError) on a missing required key or a value of another JSON type; absent and null
// are the same for optional keys.
namespace zuvelo::json {

[[noreturn]] void failMissing(QLatin1StringView key);
[[noreturn]] void failType(QLatin1StringView key, const char* expected);

// The value under key, or nothing when absent or null.
inline std::optional<QJsonValue> present(const QJsonObject& object, QLatin1StringView key)
{
    QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QString> optString(const QJsonObject& object, QLatin1StringView key);
QString requireString(const QJsonObject& object, QLatin1StringView key);
std::optional<int> optInt(const QJsonObject& object, QLatin1StringView key);
int requireInt(const QJsonObject& object, QLatin1StringView key);
std::optional<double> optNumber(const QJsonObject& object, QLatin1StringView key);
std::optional<bool> optBool(const QJsonObject& object, QLatin1StringView key);
std::optional<QStringList> optStringList(const QJsonObject& object, QLatin1StringView key);
std::optional<QJsonObject> optObject(const QJsonObject& object, QLatin1StringView key);
std::optional<QJsonArray> optArray(const QJsonObject& object, QLatin1StringView key);
QJsonArray requireArray(const QJsonObject& object, QLatin1StringView key);
// ISO-8601 text (see parseIsoDateTime); a text that does not parse fails like a wrong type.
std::optional<QDateTime> optDateTime(const QJsonObject& object, QLatin1StringView key);
QDateTime requireDateTime(const QJsonObject& object, QLatin1StringView key);
// An array element that must be an object.
QJsonObject elementObject(const QJsonValue& element, QLatin1StringView arrayKey);

// A JSON integer: a number without fraction within int range.
std::optional<int> toInt(const QJsonValue& value);

// The text form of any JSON value: a string as it is, an integral number as plain digits, another
// number as its shortest round-trip text, true/false, null, and compact JSON for the rest.
QString textForm(const QJsonValue& value);

// Writers: JSON null for none.
QJsonValue orNull(const std::optional<QString>& value);
QJsonValue orNull(const std::optional<int>& value);
QJsonValue orNull(const std::optional<double>& value);
QJsonValue orNull(const std::optional<QStringList>& value);
QJsonValue orNull(const std::optional<QDateTime>& value);
QJsonValue dateTimeValue(const QDateTime& value);

}  // namespace zuvelo::json
