#pragma once

#include <memory>

class QNetworkAccessManager;

namespace zuvelo {

class AppRoot;
class AppRouter;
class HostedBackendClient;
class PairingLinkGate;
class QRScannerController;
class RestApiClient;
class SupabaseAuthRepository;
class TVPairingApi;
class TVPairingConfirmer;
class TVPairingController;
class TVPairingEnvironment;

// TV pairing: this device as the TV (the pairing screen) and as the signed-in side (the scanner
// and the confirmation of a pairing link).
struct PairingWiring {
    ~PairingWiring();
    std::unique_ptr<TVPairingApi> api;
    std::unique_ptr<TVPairingEnvironment> tvSide;
    std::unique_ptr<TVPairingController> tvPairing;
    std::unique_ptr<TVPairingConfirmer> confirmer;
    std::unique_ptr<QRScannerController> qrScanner;
    // Pairing links on their way to the confirmation.
    std::unique_ptr<PairingLinkGate> linkGate;
};

std::unique_ptr<PairingWiring> wirePairing(AppRoot& root, HostedBackendClient& backend,
                                           SupabaseAuthRepository& accounts,
                                           QNetworkAccessManager& apiNetwork, const RestApiClient& api,
                                           AppRouter& router);

}  // namespace zuvelo
