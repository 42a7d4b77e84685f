/*
 * Keeps one encrypted address per user in the preferences and compares a new address with it.
 * Saving and reading both take their key from keyFor, and that key is also the text bound into the
 * ciphertext, so both sides must go on deriving it the same way: a value written under another key
 * text would no longer decrypt.
 */
#include "data/datasources/local/playlist_url_tracker.h"

#include "core/logging/log.h"
#include "platform/storage/value_cipher.h"

namespace zuvelo {

PlaylistUrlTracker::PlaylistUrlTracker(PreferencesStore prefs, std::shared_ptr<const ValueCipher> cipher)
    : m_prefs(std::move(prefs)),
      m_cipher(std::move(cipher))
{}

QString PlaylistUrlTracker::keyFor(const QString& userId)
{
    return QStringLiteral("cached_m3u_url_") + userId;
}

QCoro::Task<void> PlaylistUrlTracker::saveCachedM3UUrl(QString userId, QString url)
{
    // Nothing here suspends, and a QCoro::Task starts running at the call, so the value is set
    // before the caller gets the task back.
    const QString key = keyFor(userId);
    // The key is bound into the ciphertext, so one user's value cannot be replayed as another's.
    m_prefs.set(key, m_cipher->encrypt(url, key));
    qCDebug(lcStorage).noquote() << "📌 Saved M3U URL for user:" << userId;
    co_return;
}

std::optional<QString> PlaylistUrlTracker::getCachedM3UUrl(const QString& userId) const
{
    const QString key = keyFor(userId);
    const auto stored = m_prefs.get<QString>(key);
    if (!stored)
        return std::nullopt;
    // A record that cannot be decrypted throws instead of reading as none, so hasM3UUrlChanged
    // does not take it for a first parse.
    return m_cipher->decrypt(*stored, key);
}

void PlaylistUrlTracker::forgetCachedM3UUrl(const QString& userId)
{
    m_prefs.remove(keyFor(userId));
}

bool PlaylistUrlTracker::hasM3UUrlChanged(const QString& userId, const QString& url) const
{
    const auto cached = getCachedM3UUrl(userId);
    if (!cached) {
        qCDebug(lcStorage).noquote() << "ℹ️ No cached M3U URL found - first time parsing";
        return true;
    }
    // Neither address is logged: both carry the user's credentials.
    if (*cached != url) {
        qCDebug(lcStorage).noquote() << "🔄 M3U URL changed!";
        return true;
    }
    qCDebug(lcStorage).noquote() << "✅ M3U URL unchanged - can use cached content";
    return false;
}

} // namespace zuvelo
