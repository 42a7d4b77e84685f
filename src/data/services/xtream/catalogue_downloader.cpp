/*
 * Runs a user's catalogue download and keeps its state in the cache. download() cancels the user's
 * earlier run, looks for a pending one to resume, and gives the download service callbacks that
 * share one Session. A kind's state is settled first; then its batch is added to the session,
 * announced and, in a run that resumed nothing, saved as a pending download. When the service
 * reports the end, finish() commits a complete catalogue or records the failure, and emits
 * finished(). This object may be destroyed during a wait, so a QPointer is checked before members
 * are used again.
 */
#include "data/services/xtream/catalogue_downloader.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/services/xtream/xtream_api_service.h"

#include <QPointer>

#include <array>

namespace zuvelo {

namespace {

// The order in which the service delivers the kinds; lastCompleted() depends on it to find the
// unbroken run from the start.
constexpr ContentType kOrder[] = {ContentType::live, ContentType::vod, ContentType::series};

// Only an XtreamError tells what went wrong, so any other exception becomes a ServerFailure. A
// cancelled download takes the default branch and becomes a NetworkFailure, the same type
// download() returns when this object is gone.
Failure failureOf(const std::exception& e)
{
    const QString text = errorText(e);
    if (const auto* error = dynamic_cast<const XtreamError*>(&e)) {
        switch (error->kind()) {
        case XtreamError::Kind::status:
        case XtreamError::Kind::refused:
            return ServerFailure(text);
        case XtreamError::Kind::decode:
            return ParseFailure(text);
        default:
            return NetworkFailure(text);
        }
    }
    return ServerFailure(text);
}

// A pending download keeps its kinds in one list; this takes one kind back out of it, in the order
// it was kept.
QList<Channel> ofKind(const QList<Channel>& items, ContentType kind)
{
    QList<Channel> out;
    for (const Channel& item : items)
        if (item.contentType() == kind)
            out.append(item);
    return out;
}

}  // namespace

// One running download of one user.
struct CatalogueDownloader::Session {
    QString userId;
    QString playlistUrlHash;
    // Copies of this token sit in m_running and in the service's options. They share one state, so
    // a cancel through the map reaches the run.
    CancellationToken cancel;
    DownloadProgress progress{DownloadProgress::Fields{}};
    // Indexed by the ContentType value, as is `resumed`, so the enumerators must stay within 0 to
    // 2.
    std::array<KindOutcome::State, 3> settled{KindOutcome::pending, KindOutcome::pending,
                                              KindOutcome::pending};
    std::array<bool, 3> resumed{false, false, false};
    // When the oldest items of this run were fetched: a resumed run's come from the run before.
    std::optional<QDateTime> fetchedSince;
    QList<Channel> items;  // everything delivered, in delivery order
    QList<Series> series;

    bool resumedAny() const { return resumed[0] || resumed[1] || resumed[2]; }

    // The last kind of the unbroken run of finished kinds from the start: what a resume may skip.
    std::optional<QString> lastCompleted() const
    {
        // With live delivered, movies failed and series delivered the answer is "live": the loop
        // stops at the movies, so a resume fetches movies and series again. With live failed there
        // is no answer, whatever came after.
        std::optional<QString> last;
        for (const ContentType kind : kOrder) {
            if (settled[std::size_t(kind)] != KindOutcome::delivered)
                break;
            last = contentTypeName(kind);
        }
        return last;
    }

    PendingDownload snapshot() const
    {
        // The catalogue is as old as its oldest items: its lifetime counts from them.
        return PendingDownload{CacheMetadata(playlistUrlHash, fetchedSince.value_or(progress.lastUpdated()),
                                             QLatin1StringView(CacheMetadata::kVersion), progress),
                               items, series};
    }
};

CatalogueDownloader::CatalogueDownloader(LocalCacheService& cache, std::shared_ptr<XtreamApiService> api,
                                         const Clock& clock, QObject* parent)
    : QObject(parent),
      m_cache(cache),
      m_service(std::move(api)),
      m_clock(clock)
{}

// A run can go on without this object, because its coroutine owns what it needs; the cancel makes
// it stop at its next check instead of fetching lists nobody receives.
CatalogueDownloader::~CatalogueDownloader()
{
    for (CancellationToken& token : m_running)
        token.cancel();
}

void CatalogueDownloader::cancel(const QString& userId)
{
    // The entry is not removed here. finish() takes it out when the run has ended, so
    // isDownloading() can stay true for a while after a cancel.
    if (auto it = m_running.find(userId); it != m_running.end())
        it->cancel();
}

QList<Series> CatalogueDownloader::seriesFromItems(const QList<Channel>& items)
{
    QList<Series> out;
    out.reserve(items.size());
    for (const Channel& item : items) {
        Series::Fields fields;
        fields.id = item.id();
        fields.title = item.name();
        fields.posterUrl = item.logo();
        fields.description = item.description();
        fields.releaseYear = item.releaseYear();
        fields.rating = item.rating();
        fields.cast = item.cast();
        fields.xtreamEpisodeCount = item.episodeCount();
        out.append(Series(std::move(fields)));
    }
    return out;
}

QCoro::Task<Result<QList<Channel>>> CatalogueDownloader::download(QString userId, QString playlistUrlHash,
                                                                  XtreamCodes codes)
{
    cancel(userId);
    auto session = std::make_shared<Session>();
    session->userId = userId;
    session->playlistUrlHash = playlistUrlHash;
    session->progress = DownloadProgress(
        DownloadProgress::Fields{.status = DownloadStatus::inProgress, .lastUpdated = localNow(m_clock)});
    // Replaces the token of a run cancelled just above. That run may still be winding down, which
    // is why finish() compares tokens before it erases an entry.
    m_running.insert(userId, session->cancel);
    QPointer<CatalogueDownloader> self(this);

    // An unfinished download of the same playlist goes on where it stopped, once and while young:
    // only the run right after it resumes (a resumed run keeps no partial of its own), and only
    // while its items are younger than the cache lifetime. Any other start fetches every kind,
    // so what the provider changed meanwhile (a renamed channel) arrives.
    PlaylistDownloadService::Options options;
    std::optional<PendingDownload> pending = co_await m_cache.getPendingDownload(userId);
    if (!self)
        co_return std::unexpected(NetworkFailure(QStringLiteral("cancelled")));
    if (pending && pending->metadata.isStale(m_clock)) {
        qCDebug(lcIngest)
            << "🔄 The unfinished download is older than the cache lifetime: every kind is fetched";
        pending.reset();
    }
    if (pending && pending->metadata.playlistUrlHash() == playlistUrlHash &&
        pending->metadata.downloadProgress()) {
        const DownloadProgress& previous = *pending->metadata.downloadProgress();
        const QString last = previous.lastBatchCompleted().value_or(QString());
        // The number of leading kinds that were finished. "vod" gives 2, so live and movies come
        // from the cache and only the series are fetched. "series" gives 3, possible when every
        // list arrived but the commit failed; the series are fetched again even then, as a resume
        // holds only live and movies.
        const int done = last == QLatin1String("live")     ? 1
                         : last == QLatin1String("vod")    ? 2
                         : last == QLatin1String("series") ? 3
                                                           : 0;
        if (done >= 1)
            options.resume.live = ofKind(pending->channels, ContentType::live);
        if (done >= 2)
            options.resume.vod = ofKind(pending->channels, ContentType::vod);
        if (done > 0) {
            session->resumed = {done >= 1, done >= 2, false};
            // Keeps the age of the reused items, so the lifetime of the finished catalogue is not
            // counted from this later run.
            session->fetchedSince = pending->metadata.timestamp();
            session->progress = previous.copyWith(localNow(m_clock), {.status = DownloadStatus::inProgress});
            qCDebug(lcIngest).noquote() << "🔄 Resuming the unfinished download after" << last;
            // Used up now: whatever becomes of this run, the next start fetches every kind.
            try {
                co_await m_cache.clearPendingDownload(userId);
            } catch (const std::exception& e) {
                qCWarning(lcIngest).noquote()
                    << "⚠️ Could not drop the unfinished download:" << errorText(e);
            }
            if (!self)
                co_return std::unexpected(NetworkFailure(QStringLiteral("cancelled")));
        }
    }

    options.cancel = session->cancel;
    // The service calls this before it hands over the batch of the same kind, so lastCompleted()
    // in the batch handler already counts that kind.
    options.onKindSettled = [session](ContentType kind, const KindOutcome& outcome) {
        session->settled[std::size_t(kind)] = outcome.state;
    };
    // finish() takes the session and the report by value, because it may still be waiting on the
    // cache after this callback has returned and the service's report is gone.
    options.onFinished = [self, session](const DownloadReport& report) {
        if (self)
            QCoro::Task<void> ending = self->finish(session, report);  // runs on by itself
    };
    const PlaylistDownloadService::BatchHandler onBatch =
        [self, session](QList<Channel> batch, ContentType kind) -> QCoro::Task<void> {
        if (!self)
            co_return;
        // Added before the signal goes out, so the `all` list of batchReady includes this batch.
        session->items.append(batch);
        if (kind == ContentType::series)
            session->series.append(seriesFromItems(batch));
        // The list arrives whole, so the expected and the downloaded count are the same number:
        // 1200 movies set both to 1200.
        const int count = int(batch.size());
        DownloadProgress::Changes changes;
        switch (kind) {
        case ContentType::live:
            changes.expectedLive = changes.downloadedLive = count;
            break;
        case ContentType::vod:
            changes.expectedVod = changes.downloadedVod = count;
            break;
        case ContentType::series:
            changes.expectedSeries = changes.downloadedSeries = count;
            break;
        }
        changes.lastBatchCompleted = session->lastCompleted();
        session->progress = session->progress.copyWith(localNow(self->m_clock), changes);
        // Emitted before the cache is written, so receivers need not wait for the disk. The
        // service awaits this handler, so the next kind starts only after the save has ended.
        emit self->batchReady(session->userId, kind, batch, session->items);
        if (session->resumedAny())
            co_return;  // a resumed run is not resumed again: it keeps no partial
        try {
            // Holds everything delivered so far, not just this batch: after the movies it carries
            // live and movies, with "vod" as the last completed kind if both lists arrived.
            PendingDownload snapshot = session->snapshot();
            co_await self->m_cache.savePendingDownload(session->userId, std::move(snapshot));
        } catch (const std::exception& e) {
            // The catalogue is still shown; only a resume after an interruption is lost.
            qCWarning(lcIngest).noquote() << "⚠️ Could not keep the download progress:" << errorText(e);
        }
    };
    const PlaylistDownloadService::ProgressHandler onProgress = [self, session](const QString& message,
                                                                                double fraction) {
        if (self)
            emit self->progressChanged(session->userId, message, fraction);
    };

    Result<QList<Channel>> result;
    try {
        // Comes back at the first non-empty batch, or when there is nothing to show. From here on
        // only local values are used, so no check of `self` is needed.
        const std::shared_ptr<const QList<Channel>> items =
            co_await m_service.downloadPlaylistProgressive(std::move(codes), onBatch, onProgress, options);
        // Copies the list out of the shared pointer, because the background part may go on
        // appending to the original.
        result = *items;
    } catch (const std::exception& e) {
        result = std::unexpected(failureOf(e));
    }
    co_return result;
}

// Ends a run, whether complete, failed or cancelled. It is started from onFinished and awaited by
// nobody, so cache errors are caught here and reported through the signal or the log.
QCoro::Task<void> CatalogueDownloader::finish(std::shared_ptr<Session> session, DownloadReport report)
{
    QPointer<CatalogueDownloader> self(this);
    // A newer download of the same user may have put its own token here. Comparing the shared
    // state leaves that entry alone; erasing by user alone would make the new run impossible to
    // cancel.
    if (auto it = m_running.find(session->userId);
        it != m_running.end() && it->notifier() == session->cancel.notifier())
        m_running.erase(it);
    // The report has the last word: a series list settled as delivered can be turned to failed
    // when its batch handler throws.
    for (const ContentType kind : kOrder)
        session->settled[std::size_t(kind)] = report.of(kind).state;
    const QDateTime now = localNow(m_clock);
    QString error;
    if (report.cancelled) {
        error = QStringLiteral("cancelled");  // what was kept stays for a resume
    } else if (report.complete()) {
        // The status is set before the snapshot is taken, so the committed catalogue is stored as
        // complete.
        session->progress = session->progress.copyWith(
            now, {.status = DownloadStatus::complete, .lastBatchCompleted = session->lastCompleted()});
        try {
            PendingDownload snapshot = session->snapshot();
            co_await m_cache.commitDownload(session->userId, std::move(snapshot));
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        if (!self)
            co_return;
        // Every list arrived but could not be stored: the status goes back to failed, while
        // `whole` in the signal below stays true.
        if (!error.isEmpty())
            session->progress = session->progress.copyWith(now, {.status = DownloadStatus::failed});
    } else {
        error = report.firstError();
        session->progress = session->progress.copyWith(
            now, {.status = DownloadStatus::failed, .lastBatchCompleted = session->lastCompleted()});
        // The last save still said inProgress, so the partial is written again with the failed
        // status. With no items there is nothing worth keeping, and a resumed run keeps no
        // partial.
        if (!session->items.isEmpty() && !session->resumedAny()) {
            try {
                PendingDownload snapshot = session->snapshot();
                co_await m_cache.savePendingDownload(session->userId, std::move(snapshot));
            } catch (const std::exception& e) {
                qCWarning(lcIngest).noquote()
                    << "⚠️ Could not keep the download progress:" << errorText(e);
            }
            if (!self)
                co_return;
        }
    }
    emit finished(session->userId, session->progress, error, !report.cancelled && report.complete());
}

}  // namespace zuvelo
