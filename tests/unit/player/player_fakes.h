/*
 * Test doubles for the services a player screen depends on, each keeping what it was asked in
 * public fields that a test reads or sets directly. The engine, the activity tracker and the wake
 * lock hold everything in memory. The channel provider also writes watch history through a real
 * LocalStorage, so saved positions can be read back by a later provider over the same folder. The
 * doubles do not call each other; the state under test connects them.
 */
#pragma once

#include "data/datasources/local/local_storage.h"
#include "platform/storage/secret_store.h"
#include "presentation/player/activity_tracker_interface.h"
#include "presentation/player/channel_provider_interface.h"
#include "presentation/player/video_engine.h"
#include "presentation/player/wake_lock.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>

// An engine that records what the views ask of it; tests move its position and raise its
// signals by hand.
class FakeEngine : public zuvelo::VideoEngine {
public:
    struct Open {
        QString url;
        bool autoplay;
        // Empty when the caller gave no start position, which is kept apart from an explicit 0.
        std::optional<int> start;
    };
    QList<Open> opens;
    QList<double> seeks;
    int stops = 0;
    double pos = 0;
    double dur = 0;
    int vol = 100;
    bool paused = false;
    double rate = 1.0;
    QList<zuvelo::MediaTrack> trackList;
    int audio = 0;
    int subtitle = 0;
    QString ratio;
    int bright = 0;

    void open(const QString& url, bool autoplay, std::optional<int> start) override
    {
        opens << Open{url, autoplay, start};
    }
    void stop() override { ++stops; }
    // Flips the flag without a signal; a test that needs a notification raises it itself.
    void togglePause() override { paused = !paused; }
    // Leaves pos alone, so several seeks in a row all start from the same position unless the test
    // moves it.
    void seek(double seconds) override { seeks << seconds; }
    void setVolume(int volume) override
    {
        // Only a real change is announced, so a listener that answers volumeChanged by setting the
        // same volume does not loop.
        if (volume == vol)
            return;
        vol = volume;
        emit volumeChanged(volume);
    }
    double position() const override { return pos; }
    double duration() const override { return dur; }
    int volume() const override { return vol; }
    bool isPaused() const override { return paused; }
    void setSpeed(double speed) override
    {
        rate = speed;
        // Emitted on every call, even when the speed is the one already set, unlike the volume.
        emit speedChanged();
    }
    double speed() const override { return rate; }
    QList<zuvelo::MediaTrack> tracks() const override { return trackList; }
    // Any kind other than audio reads the subtitle field, matching selectTrack().
    int selectedTrack(zuvelo::MediaTrack::Kind kind) const override
    {
        return kind == zuvelo::MediaTrack::Kind::audio ? audio : subtitle;
    }
    // The conditional picks which field is assigned. The id is not looked up in trackList, so 0 or
    // an unknown id is stored as given.
    void selectTrack(zuvelo::MediaTrack::Kind kind, int id) override
    {
        (kind == zuvelo::MediaTrack::Kind::audio ? audio : subtitle) = id;
        emit tracksChanged();
    }
    void setAspect(const QString& value) override { ratio = value; }
    QString aspect() const override { return ratio; }
    void setBrightness(int value) override { bright = value; }
    int brightness() const override { return bright; }
};

// The catalogue model as the player sees it: settings and history in a real local store (so a
// restart is a new store over the same folder), every position save recorded.
class FakeChannelProvider : public zuvelo::ChannelProviderInterface {
public:
    struct Save {
        QString id;
        int position;
        int duration;
        std::optional<QString> group;
        std::optional<QString> logo;
        QString name;
    };
    // The arguments of each save in call order, where the store is asked for one entry per
    // channel.
    QList<Save> saves;
    QList<zuvelo::Channel> catalogue;
    QList<zuvelo::Channel> trending;
    QList<zuvelo::Channel> continueWatching;
    QStringList favorites;

    // The secrets outlive a restart, as the system keyring does.
    FakeChannelProvider(zuvelo::SecretStore& secrets, const QString& folder) : m_storage(secrets)
    {
        // Blocks until the storage is ready, so a constructed provider can be used at once.
        QCoro::waitFor(m_storage.init(folder));
    }

    zuvelo::LocalStorage& localStorage() override { return m_storage; }
    // The entry under the id, else the former key's (left where it is).
    QCoro::Task<std::optional<zuvelo::WatchHistoryModel>>
    watchEntry(QString id, std::optional<zuvelo::FormerWatchKey> former) override
    {
        auto entry = co_await m_storage.getWatchHistoryForChannel(id);
        if (!entry && former) {
            // The former key counts only if its entry also passes matches(); an entry that merely
            // sits under that id is dropped and the result is empty.
            entry = co_await m_storage.getWatchHistoryForChannel(former->id);
            if (entry && !former->matches(*entry))
                entry.reset();
        }
        co_return entry;
    }
    // The strings are taken by value because a coroutine may resume after its caller's arguments
    // are gone.
    QCoro::Task<void> updateWatchPosition(QString id, int position, int duration,
                                          std::optional<QString> group, std::optional<QString> logo,
                                          QString name) override
    {
        // Recorded before the store is awaited, so a test waiting on saves may see the entry while
        // the write is still under way.
        saves << Save{id, position, duration, group, logo, name};
        co_await m_storage.saveWatchHistory(zuvelo::WatchHistoryModel(
            id, name, logo, group, QDateTime::currentDateTime(), position, duration));
    }

    const QList<zuvelo::Channel>& channels() const override { return catalogue; }
    bool isFavorite(const QString& id) const override { return favorites.contains(id); }
    QCoro::Task<bool> toggleFavorite(QString id) override
    {
        // removeOne() returns false when the id was absent, and only then is it added, so two
        // calls restore the list. The answer is true in both directions.
        if (!favorites.removeOne(id))
            favorites << id;
        co_return true;
    }
    QList<zuvelo::Channel> getTrendingChannels() const override { return trending; }
    QList<zuvelo::Channel> getContinueWatchingChannels() const override { return continueWatching; }

private:
    zuvelo::LocalStorage m_storage;
};

class FakeActivityTracker : public zuvelo::ActivityTrackerInterface {
public:
    struct Start {
        std::optional<QString> category;
        QString id;
        QString title;
        QString type;
    };
    QList<Start> starts;
    int stops = 0;
    QStringList stopped;  // the records ended, by id, in order
    // How long a start takes to answer; the record ids are "viewing-1", "viewing-2"...
    std::chrono::milliseconds startDelay{0};

    QCoro::Task<std::optional<QString>> startWatching(std::optional<QString> category, QString id,
                                                      QString title, QString type) override
    {
        starts << Start{category, id, title, type};
        // Numbered from the list's size after the append, so the first is viewing-1. Taking the
        // number before the wait keeps overlapping starts from sharing one.
        const QString record = QStringLiteral("viewing-%1").arg(starts.size());
        // Without a delay the coroutine never suspends and its answer is there when the call
        // returns. With one, a screen can be closed before it knows its record.
        if (startDelay.count() > 0)
            co_await QCoro::sleepFor(startDelay);
        co_return record;
    }
    QCoro::Task<void> stopWatching(QString activityId) override
    {
        ++stops;
        stopped << activityId;
        co_return;
    }
};

class FakeWakeLock : public zuvelo::WakeLock {
public:
    // Acquires minus releases: 0 means balanced, and one release too many shows as a negative
    // number. The count of acquires alone only grows.
    int holders = 0;
    int acquired = 0;
    void acquire() override
    {
        ++holders;
        ++acquired;
    }
    void release() override { --holders; }
};
