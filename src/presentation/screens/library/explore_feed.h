#pragma once

#include "presentation/state/channel_list_model.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class LibraryServices;
class VideoEngine;

// The explore feed's pages, the page on screen, and what each page may do: only the page on
// screen and its two neighbours hold a player, and only the page on screen plays.
class ExploreFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant channels READ channels WRITE setChannels NOTIFY channelsChanged)
    Q_PROPERTY(zuvelo::ChannelListModel* items READ items CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    // The item each bar of the page indicator stands for (-1: an empty slot).
    Q_PROPERTY(QVariantList indicator READ indicator NOTIFY currentIndexChanged)

public:
    explicit ExploreFeed(QObject* parent = nullptr);
    ~ExploreFeed() override;

    QVariant channels() const { return QVariant::fromValue(m_items.items()); }
    void setChannels(const QVariant& channels);
    ChannelListModel* items() { return &m_items; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QVariantList indicator() const;

    Q_INVOKABLE bool mayHoldPlayer(int page) const;
    // The page on screen: the one page that plays, even when its item is listed twice.
    Q_INVOKABLE bool isActive(int page) const;
    Q_INVOKABLE bool isFavorite(int page) const;
    Q_INVOKABLE void toggleFavorite(int page);
    // Replaces the feed with the player, in guest mode.
    Q_INVOKABLE void watch(int page);
    // The share message, copied to the clipboard (the desktop has no share sheet).
    Q_INVOKABLE QString share(int page) const;
    // After the first frame, and when the feed leaves the screen.
    Q_INVOKABLE void start();
    Q_INVOKABLE void pauseAll();

    static QString shareMessage(const Channel& item);

signals:
    void channelsChanged();
    void currentIndexChanged();
    void favoritesChanged();

private:
    LibraryServices& m_services;
    ChannelListModel m_items;
    int m_currentIndex = 0;
};

// Drives one page's engine: opens the stream once both are known, plays while the page is on
// screen and pauses when it leaves.
class ExplorePagePlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* engine READ engine WRITE setEngine NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    // "opening", "ready" or "error".
    Q_PROPERTY(QString state READ state NOTIFY changed)

public:
    using QObject::QObject;

    QObject* engine() const;
    void setEngine(QObject* engine);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    bool active() const { return m_active; }
    void setActive(bool active);
    QString state() const { return m_state; }

signals:
    void changed();

private:
    void openIfReady();
    void follow();

    QPointer<VideoEngine> m_engine;
    QString m_url;
    bool m_active = false;
    bool m_opened = false;
    QString m_state = QStringLiteral("opening");
};

}  // namespace zuvelo
