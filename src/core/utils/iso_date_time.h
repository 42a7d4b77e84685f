#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace zuvelo {

// Reads an ISO-8601 date-time ("2024-01-15", "2024-01-15T10:30:00", "...10:30:00.123456+02:00",
// "...Z", the basic form "20240115T103000Z"; "T" or a blank between date and time). A text with a zone
// designator or offset gives a UTC time, one without gives a local time. Fractions beyond milliseconds are
// dropped. Answers nothing for any other text, including impossible dates such as February 30.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// ISO-8601 text with milliseconds: a UTC time ends in "Z", a local time has no zone; a time with
// another zone or offset is written as its UTC instant.
QString isoDateTimeText(const QDateTime& time);

// The clock's current time as a local date-time.
QDateTime localNow(const Clock& clock);

}  // namespace zuvelo
