/*
 * Reads typed fields out of JSON objects and turns optional values back into JSON. The optional
 * readers go through present(), so an absent or null key gives nothing, while a value of another
 * type throws through failType(). The required readers call their optional twin and add
 * failMissing() for the empty case. toInt() and textForm() work on a bare value and do not throw
 * JsonReadError themselves.
 */
#include "core/utils/json_fields.h"

#include "core/error/exceptions.h"
#include "core/utils/iso_date_time.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace zuvelo::json {

// Does not return, which lets the required readers dereference their optional right after the
// check.
void failMissing(QLatin1StringView key)
{
    throw JsonReadError(QStringLiteral("missing required key \"%1\"").arg(key));
}

// The expected text completes the sentence and so carries its own article: "year" is not an
// integer.
void failType(QLatin1StringView key, const char* expected)
{
    // Both arguments go into one arg() call, so a "%2" inside the key is not taken for a
    // placeholder.
    throw JsonReadError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(expected)));
}

std::optional<int> toInt(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double outside int range is
    // undefined. 3.0 gives 3; 3.5 and 3e9 give nothing, and so would NaN, which is unequal to
    // itself.
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QString> optString(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "a string");
    return value->toString();
}

QString requireString(const QJsonObject& object, QLatin1StringView key)
{
    auto value = optString(object, key);
    if (!value)
        failMissing(key);
    return std::move(*value);
}

// Nothing means absent or null only: a number such as 2.5, which toInt() turns down, throws
// instead.
std::optional<int> optInt(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    const auto number = toInt(*value);
    if (!number)
        failType(key, "an integer");
    return number;
}

int requireInt(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = optInt(object, key);
    if (!value)
        failMissing(key);
    return *value;
}

std::optional<double> optNumber(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        failType(key, "a number");
    return value->toDouble();
}

std::optional<bool> optBool(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        failType(key, "a boolean");
    return value->toBool();
}

// A value that is no array fails inside optArray() as "an array"; one element that is no string,
// null included, fails the whole list here. An empty array gives an empty list, not nothing.
std::optional<QStringList> optStringList(const QJsonObject& object, QLatin1StringView key)
{
    const auto array = optArray(object, key);
    if (!array)
        return std::nullopt;
    QStringList list;
    list.reserve(array->size());
    for (const QJsonValue& element : *array) {
        if (!element.isString())
            failType(key, "an array of strings");
        list.append(element.toString());
    }
    return list;
}

std::optional<QJsonObject> optObject(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        failType(key, "an object");
    return value->toObject();
}

std::optional<QJsonArray> optArray(const QJsonObject& object, QLatin1StringView key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        failType(key, "an array");
    return value->toArray();
}

QJsonArray requireArray(const QJsonObject& object, QLatin1StringView key)
{
    auto value = optArray(object, key);
    if (!value)
        failMissing(key);
    return std::move(*value);
}

// Can fail in two ways: a value that is no string is reported by optString(), a string that does
// not parse is reported here.
std::optional<QDateTime> optDateTime(const QJsonObject& object, QLatin1StringView key)
{
    const auto text = optString(object, key);
    if (!text)
        return std::nullopt;
    auto time = parseIsoDateTime(*text);
    if (!time)
        failType(key, "an ISO-8601 date-time");
    return time;
}

QDateTime requireDateTime(const QJsonObject& object, QLatin1StringView key)
{
    auto value = optDateTime(object, key);
    if (!value)
        failMissing(key);
    return std::move(*value);
}

// An element has no key of its own, so arrayKey serves only to name the array in the error.
QJsonObject elementObject(const QJsonValue& element, QLatin1StringView arrayKey)
{
    if (!element.isObject())
        failType(arrayKey, "an array of objects");
    return element.toObject();
}

QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e21 in magnitude are written without exponent or decimals, so 5.0
        // gives "5"; 1e21 itself takes the shortest form, "1e+21".
        if (number == std::trunc(number) && std::abs(number) < 1e21)
            return QString::number(number, 'f', 0);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    // Undefined shares the text of null, so a lookup of an absent key also gives "null".
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

// None becomes an explicit Null rather than Undefined, because inserting Undefined into a
// QJsonObject removes the key. present() reads that null back as nothing.
QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// An empty list is still a value and gives [], which optStringList() reads back as an empty list.
QJsonValue orNull(const std::optional<QStringList>& value)
{
    return value ? QJsonValue(QJsonArray::fromStringList(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<QDateTime>& value)
{
    return value ? dateTimeValue(*value) : QJsonValue(QJsonValue::Null);
}

// Writes the form that optDateTime() parses, keeping milliseconds and whether the time is UTC or
// local.
QJsonValue dateTimeValue(const QDateTime& value)
{
    return QJsonValue(isoDateTimeText(value));
}

}  // namespace zuvelo::json
