/*
 * Tells the caller whether the account's credentials changed on the server since the last check.
 * Each check loads the account, compares its credentials timestamp with the one kept in the
 * preferences, and moves the stored one forward when the server's is newer. A std::exception on
 * the way is logged and reported as no change.
 */
#include "services/credential_sync_service.h"

#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "data/repositories/supabase_auth_repository.h"

namespace zuvelo {
namespace {
const QString kLastSeen = QStringLiteral("last_credentials_timestamp");
}

CredentialSyncService::CredentialSyncService(AccountSource account, Preferences preferences)
    : m_account(std::move(account)),
      m_preferences(std::move(preferences))
{}

// The lambda holds the repository by reference, so the repository must outlive this service.
CredentialSyncService::CredentialSyncService(SupabaseAuthRepository& accounts, Preferences preferences)
    : CredentialSyncService(
          [&accounts]() -> QCoro::Task<std::optional<UserAccount>> {
              auto account = co_await accounts.getCurrentUserAccount();
              co_return account;
          },
          std::move(preferences))
{}

QCoro::Task<bool> CredentialSyncService::checkForCredentialUpdates()
{
    try {
        const std::optional<UserAccount> account = co_await m_account();
        if (!account || !account->credentials()) {
            qCDebug(lcAuth) << "⚠️ No credentials found for user";
            co_return false;
        }
        const std::optional<QDateTime> server = account->credentialsUpdatedAt();
        PreferencesStore prefs = m_preferences();
        const std::optional<QString> storedText = prefs.get<QString>(kLastSeen);
        // A stored text that no longer parses counts as a first check, so a damaged value cannot
        // switch the check off for good.
        const std::optional<QDateTime> stored = storedText ? parseIsoDateTime(*storedText) : std::nullopt;
        // The first check only sets the baseline. Without a server timestamp nothing is stored,
        // and the next check is a first one again.
        if (!stored) {
            if (server)
                prefs.set(kLastSeen, isoDateTimeText(*server));
            qCDebug(lcAuth) << "ℹ️ First credentials check, no update needed";
            co_return false;
        }
        if (server && *server > *stored) {
            qCDebug(lcAuth).noquote() << "🔄 Credentials updated on server!" << isoDateTimeText(*stored)
                                      << "->" << isoDateTimeText(*server);
            // Storing before returning reports a change once: with 10:00 stored and 10:05 on the
            // server this call gives true, and the next, finding 10:05 on both sides, gives false.
            prefs.set(kLastSeen, isoDateTimeText(*server));
            co_return true;
        }
        qCDebug(lcAuth) << "✅ Credentials up to date";
        co_return false;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error checking credential updates:" << e.what();
        co_return false;
    }
}

}  // namespace zuvelo
