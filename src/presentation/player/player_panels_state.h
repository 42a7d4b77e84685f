#pragma once

#include "presentation/player/unified_player_screen_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// What the player screen shows beneath and around the video for its request: the live header and
// its four rows, the movie panel with its related films, or the series panel with the next
// episode. Rebuilt whenever the catalogue changes. Items are maps of what a tile shows, with the
// record itself under "channel".
class PlayerPanelsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvelo::UnifiedPlayerScreenState* screen READ screen WRITE setScreen NOTIFY changed)
    Q_PROPERTY(QVariantMap channelInfo READ channelInfo NOTIFY changed)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
    // Each {"titleKey", "icon", "items"}; rows without items are left out.
    Q_PROPERTY(QVariantList liveRows READ liveRows NOTIFY changed)
    Q_PROPERTY(QVariantList relatedMovies READ relatedMovies NOTIFY changed)
    // The series with its seasons and episodes; empty without one.
    Q_PROPERTY(QVariantMap seriesInfo READ seriesInfo NOTIFY changed)
    Q_PROPERTY(QVariantMap nextEpisode READ nextEpisode NOTIFY changed)
    Q_PROPERTY(bool hasPreviousEpisode READ hasPreviousEpisode NOTIFY changed)
    Q_PROPERTY(QString shareText READ shareText NOTIFY changed)

public:
    explicit PlayerPanelsState(QObject* parent = nullptr) : QObject(parent) {}

    UnifiedPlayerScreenState* screen() const { return m_screen; }
    void setScreen(UnifiedPlayerScreenState* screen);
    QVariantMap channelInfo() const;
    bool isFavorite() const;
    QVariantList liveRows() const;
    QVariantList relatedMovies() const;
    QVariantMap seriesInfo() const;
    QVariantMap nextEpisode() const;
    bool hasPreviousEpisode() const;
    QString shareText() const;

    // A tile's item.
    static QVariantMap tile(const Channel& item);

    Q_INVOKABLE void toggleFavorite();
    // Opens a tile's item in place of this player, as its own kind.
    Q_INVOKABLE void openItem(const QVariant& channel);
    // Opens an episode of the playing series in place of this player; the playing one does nothing.
    Q_INVOKABLE void playEpisode(const QString& episodeId);

signals:
    void changed();

private:
    ChannelProviderInterface* provider() const;
    const PlayerRequest* request() const { return m_screen ? &m_screen->request() : nullptr; }

    QPointer<UnifiedPlayerScreenState> m_screen;
    QMetaObject::Connection m_catalogueLink;
    QMetaObject::Connection m_screenLink;
};

}  // namespace zuvelo
