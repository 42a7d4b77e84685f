#pragma once

#include "presentation/screens/tv/channel_grid_model.h"

namespace zuvelo {

// The poster cards of a TV grid (movies, search results): an item's poster, year and rating.
class PosterGridModel : public ChannelGridModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tab's controller owns its grid model")

public:
    enum Role { NameRole = Qt::UserRole + 1, ImageRole, SubtitleRole, RatingRole, GroupRole };

    // posterSize is the image service's size segment, such as "/t/p/w342".
    explicit PosterGridModel(QLatin1StringView posterSize, QObject* parent = nullptr);

    // The record at index, for the player route; invalid outside the list.
    Q_INVOKABLE QVariant channelAt(int index) const;

    // The TMDB poster when the item has a non-empty poster path, else its logo.
    QString imageOf(const Channel& channel) const;

private:
    QLatin1StringView m_posterSize;
};

}  // namespace zuvelo
