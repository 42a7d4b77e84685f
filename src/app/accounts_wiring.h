#pragma once

#include <memory>

class QNetworkAccessManager;

namespace zuvelo {

class AccountActions;
class ActivationController;
class ActivityTrackerService;
class AppRoot;
class AppRouter;
class GeolocationService;
class HostedBackendClient;
class LastAccountRow;
class LocalStorage;
class LoginController;
class OTPVerificationController;
class PasswordController;
class ProfileController;
class RestApiClient;
class SignupController;
class SupabaseAuthRepository;

// The account services: the account repository (with the last account row it keeps for an
// offline start) and the country detection.
struct AccountServicesWiring {
    ~AccountServicesWiring();
    std::unique_ptr<LastAccountRow> lastAccountRow;
    std::unique_ptr<SupabaseAuthRepository> accounts;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<GeolocationService> geolocation;
};

std::unique_ptr<AccountServicesWiring> wireAccountServices(HostedBackendClient& backend, RestApiClient& api,
                                                           ActivityTrackerService& tracker,
                                                           LocalStorage& storage);

// The account screens: sign-in, sign-up, one-time code, password, profiles and activation.
struct AccountScreensWiring {
    ~AccountScreensWiring();
    std::unique_ptr<LoginController> login;
    std::unique_ptr<AccountActions> actions;
    std::unique_ptr<OTPVerificationController> otp;
    std::unique_ptr<SignupController> signup;
    std::unique_ptr<PasswordController> password;
    std::unique_ptr<ProfileController> profiles;
    std::unique_ptr<ActivationController> activation;
};

std::unique_ptr<AccountScreensWiring> wireAccountScreens(AppRoot& root, SupabaseAuthRepository& accounts,
                                                         AppRouter& router);

}  // namespace zuvelo
