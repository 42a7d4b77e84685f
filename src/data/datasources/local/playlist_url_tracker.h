#pragma once

#include "platform/storage/preferences_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

class ValueCipher;

// Remembers, per user, which playlist address was parsed last, so the loading pipeline can tell
// whether the cached catalogue still belongs to the user's current playlist. The address carries
// the user's IPTV credentials: it is stored encrypted and never logged.
// Catches nothing: store and decryption errors (StorageError) reach the caller.
class PlaylistUrlTracker {
public:
    PlaylistUrlTracker(PreferencesStore prefs, std::shared_ptr<const ValueCipher> cipher);

    // The preference key of a user: "cached_m3u_url_" followed by the user's id.
    static QString keyFor(const QString& userId);

    QCoro::Task<void> saveCachedM3UUrl(QString userId, QString url);
    std::optional<QString> getCachedM3UUrl(const QString& userId) const;
    // Removes the user's record: no playlist counts as parsed until one is saved again.
    void forgetCachedM3UUrl(const QString& userId);
    // True when nothing is stored for the user or the stored address differs (exact text).
    bool hasM3UUrlChanged(const QString& userId, const QString& url) const;

private:
    PreferencesStore m_prefs;
    std::shared_ptr<const ValueCipher> m_cipher;
};

}  // namespace zuvelo
