/*
 * Builds both ends of TV pairing around one shared pairing request client. On the TV side the
 * controller works through an adapter that forwards code requests, the sign-in and catalogue
 * loading to the client, the account repository and the channel provider. On the signed-in side
 * the deep link service gets an adapter that reads this device's tokens and sends them with the
 * code. Both adapters hold plain references, so the root, backend and accounts must outlive the
 * wiring.
 */
#include "app/pairing_wiring.h"

#include "app/app_root.h"
#include "app/pairing_link_gate.h"
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "core/services/deep_link_service.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/services/pairing/tv_pairing_api.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"
#include "presentation/screens/pairing/qr_scanner_controller.h"
#include "presentation/screens/pairing/tv_pairing_controller.h"
#include "presentation/state/channel_provider.h"

namespace zuvelo {
namespace {

// The TV side of pairing over the pairing requests, the account repository and the catalogue.
class TVPairingSource final : public TVPairingEnvironment {
public:
    TVPairingSource(AppRoot& root, SupabaseAuthRepository& accounts, TVPairingApi& api)
        : m_root(root),
          m_accounts(accounts),
          m_api(api)
    {}
    QCoro::Task<PairingCode> generate() override { return m_api.generate(); }
    QCoro::Task<PairingStatus> status(QString code) override { return m_api.status(code); }
    // The handed-over refresh token is all the account repository gets to sign this device in;
    // only the account's email goes back to the caller.
    QCoro::Task<QString> signInWithHandedOverSession(QString refreshToken) override
    {
        const UserAccount account = co_await m_accounts.signInWithHandedOverSession(refreshToken);
        QString email = account.email();
        co_return email;
    }
    void loadUserContent() override { m_root.channelProvider().loadChannelsFromUserCredentials(); }
    int loadedItemCount() override { return m_root.channelProvider().channelCount(); }
    bool contentLoading() override { return m_root.channelProvider().isLoading(); }
    QString apiHost() override { return m_api.apiHost(); }
    QObject* catalogue() override { return &m_root.channelProvider(); }

private:
    AppRoot& m_root;
    SupabaseAuthRepository& m_accounts;
    TVPairingApi& m_api;
};

// The signed-in side of pairing: this device's session tokens (refreshed first when they run out
// soon) go to the confirmation request.
class PairingConfirmer final : public TVPairingConfirmer {
public:
    PairingConfirmer(HostedBackendClient& backend, TVPairingApi& api) : m_backend(backend), m_api(api) {}
    QCoro::Task<std::optional<Tokens>> currentSessionTokens() override
    {
        HostedAuth& auth = m_backend.auth();
        if (!auth.isSignedIn())
            co_return std::nullopt;
        // Awaited for its effect on the session, not for its result: the session is read only
        // afterwards, so the tokens include any refresh made here.
        co_await auth.bearerToken();
        std::optional<Tokens> tokens;
        // The session can end during the wait above, although isSignedIn() held before it; the
        // result is then empty, as for a signed-out user.
        if (const auto& session = auth.currentSession())
            tokens = Tokens{session->accessToken, session->refreshToken};
        co_return tokens;
    }
    QCoro::Task<bool> confirm(QString code, Tokens tokens) override
    {
        const bool confirmed = co_await m_api.confirm(code, tokens.accessToken, tokens.refreshToken);
        co_return confirmed;
    }

private:
    HostedBackendClient& m_backend;
    TVPairingApi& m_api;
};

}  // namespace

// The header only forward-declares the member types, and unique_ptr needs them complete to delete
// them, so the destructor is defined here. Members go in reverse order of declaration, the api
// last, after the adapters that refer to it.
PairingWiring::~PairingWiring() = default;

std::unique_ptr<PairingWiring> wirePairing(AppRoot& root, HostedBackendClient& backend,
                                           SupabaseAuthRepository& accounts,
                                           QNetworkAccessManager& apiNetwork, const RestApiClient& api,
                                           AppRouter& router)
{
    auto wiring = std::make_unique<PairingWiring>();
    wiring->api = std::make_unique<TVPairingApi>(apiNetwork, api.baseUrl());
    wiring->tvSide = std::make_unique<TVPairingSource>(root, accounts, *wiring->api);
    wiring->tvPairing = std::make_unique<TVPairingController>(*wiring->tvSide, router);
    RootInstance<TVPairingController>::set(wiring->tvPairing.get());
    wiring->confirmer = std::make_unique<PairingConfirmer>(backend, *wiring->api);
    DeepLinkService::instance().setApiHost(wiring->api->apiHost());
    // Only a raw pointer is handed over; the wiring keeps ownership of the confirmer.
    DeepLinkService::instance().setConfirmer(wiring->confirmer.get());
    wiring->qrScanner = std::make_unique<QRScannerController>(DeepLinkService::instance());
    RootInstance<QRScannerController>::set(wiring->qrScanner.get());
    wiring->linkGate = std::make_unique<PairingLinkGate>(backend.auth(), router);
    return wiring;
}

}  // namespace zuvelo
