#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QStringView>
#include <QUtf8StringView>

// Writes compact JSON text with the keys in the order they are written. QJsonObject sorts its keys,
// so the record writers that promise a key order go through this when text is wanted.
namespace zuvelo::json {

class TextWriter {
public:
    explicit TextWriter(QByteArray& out) : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QUtf8StringView name);

    void string(QUtf8StringView value);
    void string(QStringView value);
    void null();
    void boolean(bool value);
    void integer(qint64 value);
    void number(double value);
    // Any value; objects inside it come out in QJsonDocument's (sorted) key order.
    void value(const QJsonValue& value);

private:
    void separate();
    void escaped(QUtf8StringView value);

    QByteArray& m_out;
    bool m_first = true;
};

// The object as text with the listed keys first, in that order, then any others.
QByteArray orderedText(const QJsonObject& object, const QList<QLatin1StringView>& order);

}  // namespace zuvelo::json
