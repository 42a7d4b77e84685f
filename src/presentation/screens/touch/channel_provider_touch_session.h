/*
 * Adapts four app services to the TouchSession interface, mostly by passing calls straight on. It
 * caches nothing: sign-in state, favourites, errors and the saved tab are asked of their owners at
 * each call. Logic of its own lies in the account check, which turns a failed read into an
 * exception, and in the tab lookup, which turns a saved route into a home tab index.
 */
#pragma once

#include "data/repositories/supabase_auth_repository.h"
#include "platform/hosted/hosted_auth.h"
#include "presentation/screens/touch/touch_services.h"
#include "presentation/state/channel_provider.h"
#include "services/navigation/home_tabs.h"
#include "services/navigation_state_service.h"

#include <stdexcept>

namespace zuvelo {

// The touch screens' view of the app's catalogue model, account and navigation state. Kept in
// this header, compiled by the app alone, so the screens' library and tests do not depend on the
// catalogue model's build.
class ChannelProviderTouchSession final : public TouchSession {
public:
    // Keeps references only, so all four objects must outlive the session.
    ChannelProviderTouchSession(ChannelProvider& provider, NavigationStateService& navigation,
                                SupabaseAuthRepository& accounts, const HostedAuth& auth)
        : m_provider(provider),
          m_navigation(navigation),
          m_accounts(accounts),
          m_auth(auth)
    {}

    QCoro::Task<> smartLoadUserContent(bool forceRefresh) override
    {
        co_await m_provider.smartLoadUserContent(forceRefresh);
    }
    QString catalogueError() const override { return m_provider.errorText(); }
    bool isFavorite(const QString& channelId) const override { return m_provider.isFavorite(channelId); }
    QCoro::Task<bool> toggleFavorite(QString channelId) override
    {
        const bool done = co_await m_provider.toggleFavorite(channelId);
        co_return done;
    }
    bool isSignedIn() const override { return m_auth.currentUser().has_value(); }
    // A failed read throws, so the caller can tell it from false, which means no account, no
    // credentials or credentials without an M3U URL.
    QCoro::Task<bool> hasPlaylistCredentials() override
    {
        auto result = co_await m_accounts.fetchCurrentUserAccount();
        if (!result)
            throw std::runtime_error(result.error().message().toStdString());
        const std::optional<UserAccount> account = *result;
        co_return account && account->credentials() && account->credentials()->m3uUrl().has_value();
    }
    std::optional<int> lastTabIndex() override
    {
        // Without a saved state there is no index, which differs from index 0.
        const auto state = m_navigation.getLastNavigationState();
        if (!state)
            return std::nullopt;
        return homeTabIndex(state->route, state->tabIndex, false);
    }
    void saveNavigationState(const QString& route, int tabIndex) override
    {
        m_navigation.saveNavigationState(route, tabIndex);
    }

private:
    ChannelProvider& m_provider;
    NavigationStateService& m_navigation;
    SupabaseAuthRepository& m_accounts;
    const HostedAuth& m_auth;
};

}  // namespace zuvelo
