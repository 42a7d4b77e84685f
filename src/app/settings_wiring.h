#pragma once

#include <memory>

namespace zuvelo {

class ActivityTrackerService;
class AISettingsController;
class AppDrawerController;
class AppDrawerServices;
class AppRoot;
class AppRouter;
class ContactUsController;
class FeedbackController;
class HostedBackendClient;
class LinkLauncher;
class MyDevicesController;
class NotificationCenter;
class RestApiClient;
class SettingsController;
class SettingsServices;
class SupabaseAuthRepository;

// The settings and information screens: the settings list, the device list, the feedback form,
// the AI settings, the notification centre, the side drawer and the contact page.
struct SettingsWiring {
    ~SettingsWiring();
    std::unique_ptr<SettingsServices> source;
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<MyDevicesController> devices;
    std::unique_ptr<FeedbackController> feedback;
    std::unique_ptr<AISettingsController> aiSettings;
    std::unique_ptr<NotificationCenter> notifications;
    std::unique_ptr<AppDrawerServices> drawerServices;
    std::unique_ptr<AppDrawerController> drawer;
    std::unique_ptr<LinkLauncher> linkLauncher;
    std::unique_ptr<ContactUsController> contactUs;
};

std::unique_ptr<SettingsWiring> wireSettings(AppRoot& root, HostedBackendClient& backend, RestApiClient& api,
                                             SupabaseAuthRepository& accounts,
                                             ActivityTrackerService& tracker, AppRouter& router);

}  // namespace zuvelo
