/*
 * Holds fixed path strings and no logic. Each is an inline constexpr char array, so several source
 * files can include the header without clashing definitions. Navigator takes its location as a
 * QString, so a constant is converted when it is passed there.
 */
#pragma once

// The application's page paths, one constant per route: the router's table and every caller
// that opens a page use the same name, so a search for a route finds both ends.
namespace zuvelo::Routes {

// The single slash also begins the other paths below, so a prefix test against this value would
// match them all; compare it whole.
inline constexpr char splash[] = "/";
inline constexpr char onboarding[] = "/onboarding";
inline constexpr char welcome[] = "/welcome";
inline constexpr char guest[] = "/guest";
inline constexpr char tvWelcome[] = "/tv-welcome";
inline constexpr char tvPairing[] = "/tv-pairing";
inline constexpr char qrScanner[] = "/qr-scanner";
inline constexpr char registration[] = "/register";
inline constexpr char login[] = "/login";
inline constexpr char waitingActivation[] = "/waiting-activation";
inline constexpr char auth[] = "/auth";
inline constexpr char emailSignup[] = "/auth/email-signup";
inline constexpr char unifiedSignup[] = "/auth/unified-signup";
inline constexpr char verifyOTP[] = "/auth/verify-otp";
inline constexpr char setupPassword[] = "/auth/setup-password";
inline constexpr char forgotPassword[] = "/auth/forgot-password";
inline constexpr char passwordResetConfirmation[] = "/auth/password-reset-confirmation";
inline constexpr char resetPassword[] = "/auth/reset-password";
// The path differs from the name: this is "/auth/welcome", while welcome above is "/welcome".
inline constexpr char welcomeSuccess[] = "/auth/welcome";
inline constexpr char profileSelection[] = "/profile-selection";
inline constexpr char profileManagement[] = "/profile-management";
inline constexpr char profileCreate[] = "/profile-create";
// homeTabIndex spells out this path and the tab routes beneath it, such as "/home/live-tv", as its
// own literals, so a change here has to be repeated there.
inline constexpr char home[] = "/home";
inline constexpr char countries[] = "/countries";
// The ":code" segment is a placeholder, so a caller fills it in, as in "/country/DE", instead of
// passing this text unchanged.
inline constexpr char countryDetail[] = "/country/:code";
inline constexpr char player[] = "/player";
inline constexpr char favorites[] = "/favorites";
inline constexpr char watchHistory[] = "/watch-history";
inline constexpr char settings[] = "/settings";
inline constexpr char aiSettings[] = "/ai-settings";
inline constexpr char myDevices[] = "/my-devices";
inline constexpr char search[] = "/search";
inline constexpr char category[] = "/category";
inline constexpr char contentDetails[] = "/content-details";
inline constexpr char explore[] = "/explore";
inline constexpr char notifications[] = "/notifications";
inline constexpr char feedback[] = "/feedback";
inline constexpr char seriesDetail[] = "/series-detail";
inline constexpr char contactUs[] = "/contact-us";
inline constexpr char privacyPolicy[] = "/privacy-policy";
inline constexpr char termsOfService[] = "/terms-of-service";

}  // namespace zuvelo::Routes
