/*
 * Appends JSON tokens straight to the caller's byte array, which must outlive the writer. Commas
 * hang on one flag, m_first: each value, key and opening bracket passes through separate(), which
 * adds a comma unless the flag is set. Nesting is not tracked, so callers must pair each begin
 * with its end and follow each key with one value. orderedText() drives the writer to put chosen
 * keys first.
 */
#include "core/utils/json_text_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zuvelo::json {

// One flag is enough for every depth, because a container that closes is itself an item of its
// parent, which therefore is no longer empty.
void TextWriter::separate()
{
    if (!m_first)
        m_out.append(',');
    m_first = false;
}

void TextWriter::beginObject()
{
    separate();
    m_out.append('{');
    m_first = true;
}

void TextWriter::endObject()
{
    m_out.append('}');
    // Cleared even after an empty object, so that a second one gets its comma: [{},{}].
    m_first = false;
}

void TextWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_first = true;
}

void TextWriter::endArray()
{
    m_out.append(']');
    m_first = false;
}

void TextWriter::key(QUtf8StringView name)
{
    separate();
    escaped(name);
    m_out.append(':');
    m_first = true;  // the value that follows takes no comma
}

void TextWriter::string(QUtf8StringView value)
{
    separate();
    escaped(value);
}

// Copies unescaped stretches whole instead of byte by byte. Bytes from 0x80 up pass unchanged, so
// UTF-8 text stays as it is.
void TextWriter::escaped(QUtf8StringView value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    m_out.append('"');
    const char* run = value.data();
    const char* const end = value.data() + value.size();
    for (const char* at = run; at < end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the stretch before this byte and starts the next one behind it, so the byte
        // itself appears only in escaped form.
        m_out.append(run, at - run);
        run = at + 1;
        switch (c) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            m_out.append(escaped, sizeof escaped);
        }
        }
    }
    // The stretch after the last escape, or the whole text when nothing was escaped.
    m_out.append(run, end - run);
    m_out.append('"');
}

void TextWriter::string(QStringView value)
{
    // Held in a local because the view passed on does not own its bytes.
    const QByteArray utf8 = value.toUtf8();
    string(QUtf8StringView(utf8));
}

void TextWriter::null()
{
    separate();
    m_out.append("null");
}

void TextWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
}

void TextWriter::integer(qint64 value)
{
    separate();
    m_out.append(QByteArray::number(value));
}

void TextWriter::number(double value)
{
    // Tested before separate(), as null() adds the comma itself.
    if (!std::isfinite(value))
        return null();  // JSON has no NaN or infinity
    separate();
    m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void TextWriter::value(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return null();
    case QJsonValue::Bool:
        return boolean(value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 2^53 in magnitude print as plain digits, so 3.0 gives 3; the rest go
        // through number().
        if (number == std::trunc(number) && std::abs(number) < 9.007199254740992e15)
            return integer(qint64(number));
        // The local variable hides the method, hence this->.
        return this->number(number);
    }
    case QJsonValue::String:
        return string(QStringView(value.toString()));
    case QJsonValue::Array:
        // The text is appended directly here, so the comma has to be asked for by hand.
        separate();
        m_out.append(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        return;
    case QJsonValue::Object:
        separate();
        m_out.append(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        return;
    }
}

// Listed keys the object lacks are skipped: with keys a, b, c and the order c, x the text has c,
// a, b. The order must name a key once, since a repeated name would be written again.
QByteArray orderedText(const QJsonObject& object, const QList<QLatin1StringView>& order)
{
    QByteArray out;
    TextWriter writer(out);
    writer.beginObject();
    for (const QLatin1StringView name : order) {
        const auto found = object.constFind(name);
        if (found == object.constEnd())
            continue;
        // The Latin-1 bytes are taken as UTF-8 unchanged, so listed names must be ASCII.
        writer.key(QUtf8StringView(name.data(), name.size()));
        writer.value(*found);
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (std::any_of(order.begin(), order.end(), [&](QLatin1StringView name) { return name == it.key(); }))
            continue;
        writer.key(QUtf8StringView(it.key().toUtf8()));
        writer.value(*it);
    }
    writer.endObject();
    return out;
}

}  // namespace zuvelo::json
