#pragma once

#include "domain/entities/channel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace zuvelo {

// The item the player state keeps to resume with: a few fields of the channel as snake_case
// JSON text, keys in the record's order. The address is stored as the caller hands it
// (encrypted), and read back through readUrl.
QByteArray savedPlayerItemJson(const Channel& item, const QString& storedUrl);
// Absent or null keys read as none ("name" as "Unknown"); throws std::runtime_error when a key
// holds something other than text.
Channel channelFromSavedPlayerItem(const QJsonObject& json,
                                   const std::function<QString(const QString&)>& readUrl);

}  // namespace zuvelo
