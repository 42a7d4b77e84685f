#pragma once

#include "presentation/screens/tv/channel_grid_model.h"

namespace zuvelo {

// The tiles of the live TV grid: a channel's name, logo and initials.
class LiveChannelGridModel : public ChannelGridModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live TV controller owns the grid model")

public:
    enum Role { NameRole = Qt::UserRole + 1, LogoRole, InitialsRole, ChannelIdRole, GroupRole };

    explicit LiveChannelGridModel(QObject* parent = nullptr);

    // A logo address the tile may load: http and https only, anything else shows the placeholder.
    static QString loadableLogo(const Channel& channel);
    // Up to the first two characters of the name, upper-cased.
    static QString initials(const QString& name);
};

}  // namespace zuvelo
