#pragma once

#include "core/error/failures.h"
#include "core/utils/clock.h"
#include "data/datasources/local/download_progress.h"
#include "data/services/xtream/cancellation_token.h"
#include "data/services/xtream/playlist_download_service.h"
#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"
#include "domain/entities/series.h"
#include "domain/entities/xtream_codes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace zuvelo {

class LocalCacheService;
class XtreamApiService;

// A signed-in user's Xtream Codes catalogue, downloaded progressively into the per-user cache.
//
// download() hands the live channels, then the movies, then the series over as one batch each
// (batchReady), and answers as soon as the first non-empty batch has been handled; the rest
// continues in the background and ends with finished(). Each batch is kept as a pending download
// in the cache, so the next download of the same playlist, when the pending one is younger than
// the cache lifetime, resumes with the kinds it had not finished; a resumed download keeps no
// pending one of its own, so the start after it fetches every kind. Only a complete download
// replaces the user's cached catalogue (with status complete, dated by its oldest items), in one
// transaction, so a failed one leaves the previous catalogue as it was. cancel() (sign-out) stops
// the user's download and keeps what it had for a later resume.
class CatalogueDownloader : public QObject {
    Q_OBJECT
public:
    CatalogueDownloader(LocalCacheService& cache, std::shared_ptr<XtreamApiService> api,
                        const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~CatalogueDownloader() override;

    // The items delivered when the caller is released (at least the first non-empty batch), or
    // the failure when nothing could be delivered (refused account, unreadable lists, network).
    // A download already running for the user is cancelled first.
    QCoro::Task<Result<QList<Channel>>> download(QString userId, QString playlistUrlHash, XtreamCodes codes);

    // Stops the user's running download, if any; finished() follows with the error "cancelled".
    void cancel(const QString& userId);
    bool isDownloading(const QString& userId) const { return m_running.contains(userId); }

    // The series list of a series batch: one Series per item, no seasons yet.
    static QList<Series> seriesFromItems(const QList<Channel>& items);

signals:
    // One kind's items; `all` is everything this download has delivered so far.
    void batchReady(const QString& userId, zuvelo::ContentType kind, const QList<zuvelo::Channel>& batch,
                    const QList<zuvelo::Channel>& all);
    void progressChanged(const QString& userId, const QString& message, double fraction);
    // The end of the background part: the progress as recorded (status complete or failed), and
    // the first failure's text ("cancelled" after cancel()), empty when complete. `whole` tells
    // that every list arrived: an error then is the cache's, which could not store them.
    void finished(const QString& userId, const zuvelo::DownloadProgress& progress, const QString& error,
                  bool whole);

private:
    struct Session;
    QCoro::Task<void> finish(std::shared_ptr<Session> session, DownloadReport report);

    LocalCacheService& m_cache;
    PlaylistDownloadService m_service;
    const Clock& m_clock;
    QHash<QString, CancellationToken> m_running;
};

}  // namespace zuvelo
