#pragma once

#include "platform/storage/preferences_store.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace zuvelo {

class ValueCipher;

// The signed-in user's account row as it was last read, kept encrypted beside the preferences
// (it carries the playlist credentials), so a start without the network or the server still
// knows the account's status and playlist. One row at a time: whoever signs out takes it along.
// Nothing here throws: a store that fails only costs the offline start its row.
class LastAccountRow {
public:
    static constexpr auto kKey = "last_account_row";

    LastAccountRow(PreferencesStore preferences, std::shared_ptr<const ValueCipher> cipher);

    void keep(const QString& userId, const QJsonObject& row);
    // The row kept for this user; none when another user's row is kept or it no longer opens.
    std::optional<QJsonObject> forUser(const QString& userId) const;
    void forget();

private:
    PreferencesStore m_preferences;
    std::shared_ptr<const ValueCipher> m_cipher;
};

}  // namespace zuvelo
