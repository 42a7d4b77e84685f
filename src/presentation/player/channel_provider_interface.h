#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class LocalStorage;

// What the player uses of the catalogue state model ChannelProvider, which implements it.
class ChannelProviderInterface {
public:
    virtual ~ChannelProviderInterface() = default;

    // The store behind the settings ("autoplay") and the local watch history.
    virtual LocalStorage& localStorage() = 0;
    // Keeps the item's watch position (whole seconds) locally and, signed in, in the hosted
    // history. Never raises.
    virtual QCoro::Task<void> updateWatchPosition(QString channelId, int position, int duration,
                                                  std::optional<QString> channelGroup,
                                                  std::optional<QString> channelLogo,
                                                  QString channelName) = 0;
};

}  // namespace zuvelo
