#pragma once

#include "domain/entities/user_account.h"
#include "platform/storage/preferences_store.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zuvelo {

class SupabaseAuthRepository;

// Tells whether the playlist credentials of the user's account row changed on the server since
// the last check on this installation; the last seen change time is kept in the preferences.
// Never raises.
class CredentialSyncService {
public:
    using AccountSource = std::function<QCoro::Task<std::optional<UserAccount>>()>;
    using Preferences = std::function<PreferencesStore()>;

    CredentialSyncService(AccountSource account, Preferences preferences);
    CredentialSyncService(SupabaseAuthRepository& accounts, Preferences preferences);

    QCoro::Task<bool> checkForCredentialUpdates();

private:
    AccountSource m_account;
    Preferences m_preferences;
};

}  // namespace zuvelo
