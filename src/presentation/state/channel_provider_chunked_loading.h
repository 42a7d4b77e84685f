#pragma once

#include "data/services/hosted/hosted_catalogue.h"
#include "data/services/m3u/chunked_m3u_parser_service.h"
#include "domain/entities/channel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zuvelo {

class LocalStorage;
class PlaylistUrlTracker;

// One step of a chunked load.
struct ChunkedLoadResult {
    bool isComplete = false;
    qsizetype processedCount = 0;  // lines processed; for the hosted copy, its item count
    qsizetype totalCount = 0;      // lines downloaded so far; for the hosted copy, its item count
};

struct ChunkedLoadingOptions {
    ChunkedM3UParserOptions parser;
    // Empty: nothing is read from or written to the hosted catalogue.
    std::shared_ptr<HostedCatalogue> hosted;
    // The service's notification sync of a parse's movies and series episodes (item objects:
    // id, name, url, logo, group); answers {success, cached_until} or {success: false, error}.
    // Empty: nothing is sent.
    std::function<QCoro::Task<QJsonObject>(QJsonArray movies, QJsonArray series, QString playlistUrl)>
        syncParsedContent;
};

class ChunkedLoadingManager;

// One running load, driven by its consumer like the parse beneath it:
//
//     auto load = manager.smartLoadPlaylist(url, onChunk, onStatus, userId);
//     while (auto step = co_await load->next()) ...
//
// The handlers run inside next(), before the step is answered. next() raises ChunkedParseError
// when the download or the parse fails; destroying the load stops the parse.
class ChunkedLoad {
    Q_DECLARE_TR_FUNCTIONS(ChunkedLoad)

public:
    using ChunkHandler = std::function<void(const QList<Channel>&)>;
    using StatusHandler = std::function<void(const QString&)>;

    ~ChunkedLoad();
    QCoro::Task<std::optional<ChunkedLoadResult>> next();
    bool isDone() const { return m_done; }
    // Whether the load served the hosted copy (live channels and movies only) instead of a parse.
    bool isFromHostedCopy() const { return m_fromHostedCopy; }
    // The series episodes of the parse, handed over once (the load keeps them no longer); they
    // are not among the chunks' items.
    QList<Channel> takeEpisodes();
    // Ends the load: a pending next() answers none, and nothing more is recorded or uploaded.
    void cancel();

private:
    friend class ChunkedLoadingManager;
    ChunkedLoad(ChunkedLoadingManager& manager, QString url, ChunkHandler onChunk, StatusHandler onStatus,
                QString userId, bool parseOnly);

    QCoro::Task<std::optional<ChunkedLoadResult>> start();
    QCoro::Task<std::optional<ChunkedLoadResult>> parseStep();
    QCoro::Task<void> complete();
    void status(const QString& text) const;

    ChunkedLoadingManager& m_manager;
    QString m_url;
    ChunkHandler m_onChunk;
    StatusHandler m_onStatus;
    QString m_userId;
    bool m_parseOnly = false;
    bool m_started = false;
    bool m_done = false;
    bool m_fromHostedCopy = false;
    std::unique_ptr<ChunkedM3UParse> m_parse;
};

// Loads a signed-in user's M3U playlist so that its first entries are on screen within seconds:
// the hosted copy when the playlist is the one last parsed for the user, else a chunked parse
// whose growing list of live channels and movies goes to the caller after every chunk; the
// series episodes are kept apart (ChunkedLoad::takeEpisodes) for the caller to group once all are
// in. When the parse has completed, live channels and movies are uploaded to the hosted
// catalogue in the background (uploadFinished() reports the outcome), then the movies and
// episodes go to the service's notification sync; only once every row is stored is the playlist
// recorded as the user's parsed one: a failed or partial upload is parsed and uploaded again by
// the next load.
class ChunkedLoadingManager : public QObject {
    Q_OBJECT

public:
    explicit ChunkedLoadingManager(LocalStorage& storage, ChunkedLoadingOptions options = {},
                                   QObject* parent = nullptr);
    ~ChunkedLoadingManager() override;

    QCoro::Task<void> initialize();
    // With `parseOnly` the playlist is parsed even when the hosted copy could serve it (a
    // refresh from the provider).
    std::unique_ptr<ChunkedLoad> smartLoadPlaylist(QString url, ChunkedLoad::ChunkHandler onChunk,
                                                   ChunkedLoad::StatusHandler onStatus, QString userId,
                                                   bool parseOnly = false);

    // The kind of a playlist entry: its stream path first ("/live/", "/movie/", "/series/"),
    // then its address, name and group.
    static ContentType kindOf(const Channel& item);
    // The same as "series", "vod" or "live".
    static QString getContentType(const Channel& item);

    qsizetype totalItems() const { return m_totalItems; }
    qsizetype processedItems() const { return m_processedItems; }

signals:
    void uploadFinished(const QString& userId, bool stored);

private:
    friend class ChunkedLoad;
    QCoro::Task<QList<Channel>> loadFromDatabase(QString userId);
    QCoro::Task<void> saveToLocalCache(bool append);
    // Runs on by itself; its outcome is only logged and signalled.
    QCoro::Task<void> uploadToDatabase(QString userId, QString url, QList<Channel> items,
                                       QList<Channel> episodes);
    // Runs on by itself; its outcome is only logged.
    QCoro::Task<void> syncContentForNotifications(QList<Channel> movies, QList<Channel> episodes,
                                                  QString url);

    LocalStorage& m_storage;
    ChunkedLoadingOptions m_options;
    ChunkedM3UParserService m_parserService;
    std::unique_ptr<PlaylistUrlTracker> m_urlTracker;
    qsizetype m_totalItems = 0;
    qsizetype m_processedItems = 0;
    QList<Channel> m_accumulatedChannels;
    QList<Channel> m_accumulatedEpisodes;
    QThreadPool m_worker;  // last: its destructor waits for a job still running
};

}  // namespace zuvelo
