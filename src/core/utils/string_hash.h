#pragma once

#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <cstdint>

namespace zuvelo {

// The app's stable string hash: Jenkins one-at-a-time over the UTF-16 code units, with the usual
// final mixing, masked to 30 bits. Item ids and the playlist-URL hash of the content cache are
// stored and shared with other clients of the same account, so this must never change.
std::uint32_t stringHash(QStringView text);
// The same value for UTF-8 input (hashed as the UTF-16 code units the text decodes to).
std::uint32_t stringHash(QUtf8StringView text);

// Decimal text of stringHash (at most ten digits).
QString stringHashText(QStringView text);
QString stringHashText(QUtf8StringView text);

}  // namespace zuvelo
