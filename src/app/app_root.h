#pragma once

#include "domain/entities/user_account.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class AIProvider;
class ChannelProvider;
class DemoChannelsProvider;
class LocalStorage;
class NavigationStateService;
class NotificationProvider;
class PlayerStateService;
class PreferencesProvider;
class ProfileProvider;
class SessionEndRoutine;

// What the subsystems' wiring asks of the application root: the shared-state tree, whose entries
// are made on their first lookup (so an adapter looks them up when it is asked, not when it is
// made), the signed-in user, and the one sign-out road of this device.
class AppRoot {
public:
    virtual ~AppRoot() = default;

    virtual LocalStorage& localStorage() = 0;
    virtual PreferencesProvider& preferencesProvider() = 0;
    virtual DemoChannelsProvider& demoChannelsProvider() = 0;
    virtual AIProvider& aiProvider() = 0;
    virtual ProfileProvider& profileProvider() = 0;
    virtual ChannelProvider& channelProvider() = 0;
    virtual NotificationProvider& notificationProvider() = 0;
    virtual NavigationStateService& navigationState() = 0;
    virtual PlayerStateService& playerState() = 0;

    virtual QString currentUserId() const = 0;
    virtual QCoro::Task<std::optional<UserAccount>> currentUserAccount() = 0;
    // Signs out and tells the user when the server could not be told.
    virtual QCoro::Task<> signOut() = 0;
    // The routine every sign-out and every session the server ended goes through.
    virtual SessionEndRoutine& sessionEnd() = 0;
    // The version check found an update; the window offers it.
    virtual void offerUpdate(const QVariantMap& result) = 0;
};

}  // namespace zuvelo
