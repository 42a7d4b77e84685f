/*
 * Converts between ISO-8601 text and QDateTime, and reads a clock as local time. One pattern
 * checks the shape of a text, then QDate and QTime check its ranges. The time spec tells a local
 * time from a UTC one in both directions, so written text reads back as the same kind.
 */
#include "core/utils/iso_date_time.h"

#include <QRegularExpression>

namespace zuvelo {

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    // Extended or basic form; a zone only after a time, optionally after one blank.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A group that took no part gives 0, so "2024-01-15" reads as midnight.
    const auto number = [&m](int group) { return m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    int millis = 0;
    if (m.hasCaptured(7)) {
        const QStringView fraction = m.capturedView(7);
        millis = fraction.left(3).toInt();
        // Scales a short fraction: "5" becomes 500, while "123456" was already cut to 123.
        for (qsizetype i = fraction.left(3).size(); i < 3; ++i)
            millis *= 10;
    }
    const QTime time(number(4), number(5), number(6), millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (!m.hasCaptured(8))
        return QDateTime(date, time, Qt::LocalTime);
    // "Z" fills group 8 but not 9, so it takes no shift.
    const bool offset = m.hasCaptured(9);
    QDateTime result(date, time, Qt::UTC);
    if (offset) {
        const int hours = number(10);
        const int minutes = m.hasCaptured(11) ? number(11) : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The offset is subtracted to reach UTC: 10:30+02:00 is 7200 seconds ahead and becomes
        // 08:30.
        const int seconds = (hours * 3600 + minutes * 60) * (m.capturedView(9) == u'-' ? -1 : 1);
        result = result.addSecs(-seconds);
    }
    return result;
}

QString isoDateTimeText(const QDateTime& time)
{
    static const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(format);
    return time.toUTC().toString(format) + u'Z';
}

QDateTime localNow(const Clock& clock)
{
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

}  // namespace zuvelo
