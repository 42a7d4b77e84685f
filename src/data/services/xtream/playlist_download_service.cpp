/*
 * Downloads a playlist kind by kind and lets the caller go on as soon as there is something to
 * show. downloadPlaylistProgressive() starts a background coroutine and waits on a promise in the
 * shared Run; the coroutine fetches live channels, movies and series in that order and finishes
 * the promise after the first non-empty batch. A failed list is recorded in the report and the
 * next kind is still tried, while a cancel travels as an exception up to downloadAll(). The report
 * is settled and handed over last.
 */
#include "data/services/xtream/playlist_download_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "data/services/xtream/xtream_api_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QStringList>

#include <QCoro/QCoroFuture>

namespace zuvelo {

// Goes by the order of the kinds, not by time: if movies and series both failed, the movies' text
// is returned. Lists that were merely skipped give no text.
QString DownloadReport::firstError() const
{
    for (const KindOutcome& kind : kinds)
        if (kind.state == KindOutcome::failed)
            return kind.error;
    return {};
}

namespace {

// One download's shared state: the accumulated list and the one-time release of the caller.
struct Run {
    // Shared with the caller, who receives it as a pointer to const while the background part may
    // still append to it.
    std::shared_ptr<QList<Channel>> items = std::make_shared<QList<Channel>>();
    QPromise<void> release;
    bool released = false;
    // Kept beside the promise, which is finished in the same way on success and failure;
    // downloadPlaylistProgressive() rethrows it after the wait.
    std::exception_ptr releaseError;
    DownloadReport report;
    QElapsedTimer started;

    // Only the first call counts. An error that comes after the release, such as a cancel during
    // the series, no longer reaches the caller this way and shows only in the report or the log.
    // The error is stored before finish(), since the waiting side reads it once the promise is
    // finished.
    void releaseCaller(std::exception_ptr error = nullptr)
    {
        if (released)
            return;
        released = true;
        releaseError = error;
        release.finish();
    }
};

// The client's list fetch of one kind under the guard of a whole download: a failure is logged
// and recorded, and the kind is empty. A cancel goes through.
QCoro::Task<QList<Channel>> fetchGuarded(XtreamApiService& api, const XtreamCodes& codes, ContentType kind,
                                         const CancellationToken& cancel, KindOutcome& outcome)
{
    QList<Channel> items;
    try {
        switch (kind) {
        case ContentType::live:
            items = co_await api.fetchLiveStreams(codes, cancel);
            break;
        case ContentType::vod:
            items = co_await api.fetchVodStreams(codes, cancel);
            break;
        case ContentType::series:
            items = co_await api.fetchSeriesOnly(codes, cancel);
            break;
        }
        // An empty list that arrived without an error counts as delivered too; only an exception
        // makes a kind failed.
        outcome.state = KindOutcome::delivered;
    } catch (const XtreamError& e) {
        // The outcome stays pending here, and settleReport() later turns it into skipped.
        if (e.kind() == XtreamError::Kind::cancelled)
            throw;
        const char* line = kind == ContentType::live  ? "⚠️ Failed to fetch live streams: "
                           : kind == ContentType::vod ? "⚠️ Failed to fetch VOD: "
                                                      : "⚠️ Failed to download series: ";
        qCWarning(lcIngest).noquote() << QString::fromUtf8(line) + errorText(e);
        outcome.state = KindOutcome::failed;
        outcome.error = errorText(e);
        // The kind is kept along with the text so that releaseWithNothingToShow() can rebuild the
        // exception for the caller.
        outcome.errorKind = e.kind();
        items.clear();
    }
    co_return items;
}

// The part of one download that goes on after the caller may have been released, as steps.
struct BackgroundDownload {
    // Gives tr() the translation context of the service. The macro ends in a private section, so
    // the `public:` below is needed for the members to be set by brace initialization.
    Q_DECLARE_TR_FUNCTIONS(PlaylistDownloadService)

public:
    std::shared_ptr<Run> run;
    std::shared_ptr<XtreamApiService> api;
    XtreamCodes codes;
    PlaylistDownloadService::BatchHandler onBatch;
    PlaylistDownloadService::ProgressHandler onProgress;
    PlaylistDownloadService::Options options;

    // The two phases keep ordinary failures to themselves, so the end is announced and logged even
    // when a list failed. What arrives in the handlers here is mainly a cancel; if the caller is
    // still waiting, it is released with that exception. Each of these paths goes on to
    // settleReport().
    QCoro::Task<void> downloadAll()
    {
        try {
            co_await downloadLiveAndMovies();
            co_await downloadSeries();
            progress(tr("Download complete!"), 1.0);
            logEnd();
        } catch (const XtreamError& e) {
            if (e.kind() != XtreamError::Kind::cancelled)
                qCWarning(lcIngest).noquote() << "❌ Progressive download failed:" << errorText(e);
            else
                qCDebug(lcIngest) << "🛑 Progressive download cancelled";
            run->report.cancelled = e.kind() == XtreamError::Kind::cancelled;
            run->releaseCaller(std::current_exception());
        } catch (const std::exception& e) {
            qCWarning(lcIngest).noquote() << "❌ Progressive download failed:" << errorText(e);
            run->releaseCaller(std::current_exception());
        }
        settleReport();
    }

    // The last line of a download that was not cancelled: complete only when every list came;
    // otherwise which lists failed or were never fetched (their causes are logged where they
    // happened).
    void logEnd() const
    {
        // Indexed like the report's kinds, so the names must follow the order of the ContentType
        // values.
        static constexpr const char* names[] = {"live", "movies", "series"};
        QStringList failed;
        QStringList missing;
        for (std::size_t i = 0; i < run->report.kinds.size(); ++i) {
            const KindOutcome::State state = run->report.kinds[i].state;
            // This runs before settleReport(), so a kind never reached is still pending here.
            // Example: the live batch handler throws and the series fetch fails; the line then
            // reads "1 list failed (series), movies not fetched".
            if (state == KindOutcome::failed)
                failed << QString::fromLatin1(names[i]);
            else if (state != KindOutcome::delivered)
                missing << QString::fromLatin1(names[i]);
        }
        const qint64 seconds = run->started.elapsed() / 1000;
        if (failed.isEmpty() && missing.isEmpty()) {
            qCDebug(lcIngest).noquote() << "✅ Progressive download complete:" << run->items->size()
                                        << "items in" << seconds << "s";
            return;
        }
        QStringList outcome;
        if (!failed.isEmpty())
            outcome << QStringLiteral("%1 %2 failed (%3)")
                           .arg(failed.size())
                           .arg(failed.size() == 1 ? QStringLiteral("list") : QStringLiteral("lists"))
                           .arg(failed.join(QStringLiteral(", ")));
        if (!missing.isEmpty())
            outcome << missing.join(QStringLiteral(", ")) + QStringLiteral(" not fetched");
        qCWarning(lcIngest).noquote() << "⚠️ Progressive download ended with" << outcome.join(QStringLiteral(", ")) + u':'
                                      << run->items->size() << "items in" << seconds << "s";
    }

    // Phase 1: live channels, then movies; the first non-empty kind releases the caller. A
    // failure here releases the caller with it; a cancel goes through.
    QCoro::Task<void> downloadLiveAndMovies()
    {
        try {
            progress(tr("Loading live channels..."), 0.1);
            qCDebug(lcIngest) << "📡 Downloading live streams...";
            for (const ContentType kind : {ContentType::live, ContentType::vod}) {
                if (kind == ContentType::vod)
                    progress(tr("Loading movies..."), 0.4);
                // A failed fetch gives an empty list rather than an exception, so the movies are
                // still tried when the live list fails.
                const QList<Channel> items = co_await fetchOrResume(kind);
                // A resumed list never looks at the token, so a cancel has to be checked for here
                // before anything is handed over.
                checkCancel();
                // Must come before deliver(): the batch handler may rely on the state of its kind,
                // as CatalogueDownloader does to record how far the download got.
                settle(kind);
                co_await deliver(kind, items);
                checkCancel();
                // Announced only after the handler has been awaited, so the caller is released
                // with a batch already handled. An empty list releases nobody: with no live
                // channels and 500 movies, the movies do it.
                if (!items.isEmpty())
                    announceReady(kind, items.size());
            }
            releaseWithNothingToShow();
        } catch (const XtreamError& e) {
            if (e.kind() == XtreamError::Kind::cancelled)
                throw;
            qCWarning(lcIngest).noquote() << "⚠️ Failed to download live/VOD streams:" << errorText(e);
            // Has an effect only if the caller is still waiting. The method then returns normally,
            // so downloadAll() goes on to the series.
            run->releaseCaller(std::current_exception());
        } catch (const std::exception& e) {
            // A batch handler of the caller failed: the rest of phase 1 is dropped.
            qCWarning(lcIngest).noquote() << "⚠️ Failed to download live/VOD streams:" << errorText(e);
            run->releaseCaller(std::current_exception());
        }
    }

    // Phase 2: series, in the background. A failure is only recorded; a cancel goes through.
    QCoro::Task<void> downloadSeries()
    {
        try {
            checkCancel();
            progress(tr("Loading series..."), 0.7);
            qCDebug(lcIngest) << "📡 Downloading series (background)...";
            KindOutcome& outcome = run->report.kinds[std::size_t(ContentType::series)];
            // Series are fetched from the panel in each run; the resume options are read only for
            // live and movies.
            const QList<Channel> series =
                co_await fetchGuarded(*api, codes, ContentType::series, options.cancel, outcome);
            checkCancel();
            settle(ContentType::series);
            co_await deliver(ContentType::series, series);
            if (!series.isEmpty())
                qCDebug(lcIngest).noquote()
                    << "⚡ Series ready:" << series.size() << "(UI updated in background)";
        } catch (const XtreamError& e) {
            if (e.kind() == XtreamError::Kind::cancelled)
                throw;
            qCWarning(lcIngest).noquote() << "⚠️ Failed to download series:" << errorText(e);
        } catch (const std::exception& e) {
            qCWarning(lcIngest).noquote() << "⚠️ Failed to download series:" << errorText(e);
            // The fetch may already have marked the list delivered. Overwriting that keeps the
            // report from counting as complete when the handler could not take the batch.
            auto& outcome = run->report.kinds[std::size_t(ContentType::series)];
            outcome.state = KindOutcome::failed;
            outcome.error = errorText(e);
        }
    }

    // A live or movie list: the one an interrupted download kept, else the panel's.
    QCoro::Task<QList<Channel>> fetchOrResume(ContentType kind)
    {
        KindOutcome& outcome = run->report.kinds[std::size_t(kind)];
        const auto& resumed = kind == ContentType::live ? options.resume.live : options.resume.vod;
        QList<Channel> items;
        // Tests whether a list was kept, not whether it has items: a kept empty list counts as
        // delivered and causes no request.
        if (resumed) {
            items = *resumed;
            outcome.state = KindOutcome::delivered;
            outcome.fromResume = true;
        } else {
            items = co_await fetchGuarded(*api, codes, kind, options.cancel, outcome);
        }
        co_return items;
    }

    // Hands one kind over: appended to the list, then to the caller's handler, awaited.
    QCoro::Task<void> deliver(ContentType kind, const QList<Channel>& items)
    {
        KindOutcome& outcome = run->report.kinds[std::size_t(kind)];
        outcome.count = int(items.size());
        // The handler is not called for an empty list, so the caller learns of it only through
        // onKindSettled and the report.
        if (items.isEmpty())
            co_return;
        // Appended before the handler runs, so the shared list already contains the batch when the
        // caller is released.
        run->items->append(items);
        if (onBatch)
            co_await onBatch(items, kind);
    }

    void announceReady(ContentType kind, qsizetype count)
    {
        if (kind == ContentType::live) {
            qCDebug(lcIngest).noquote() << "⚡ Live channels ready:" << count << "(UI updated)";
            // releaseCaller() ignores a second call by itself; the test is here so that the
            // first-batch line is logged once.
            if (!run->released) {
                run->releaseCaller();
                qCDebug(lcIngest) << "🚀 FIRST BATCH COMPLETE - Caller can proceed, rest loads in background";
            }
        } else {
            qCDebug(lcIngest).noquote() << "⚡ Movies ready:" << count << "(UI updated)";
            if (!run->released) {
                run->releaseCaller();
                qCDebug(lcIngest) << "🚀 FIRST BATCH COMPLETE (VOD) - Caller can proceed";
            }
        }
    }

    // Neither live channels nor movies: an account the panel refused must not look like an empty one.
    void releaseWithNothingToShow()
    {
        if (run->released)
            return;
        // The series are still pending at this point, so only live and movies can match. If live
        // came back empty and the movies were refused, the caller gets the movies' error.
        for (const KindOutcome& outcome : run->report.kinds) {
            if (outcome.state == KindOutcome::failed) {
                run->releaseCaller(std::make_exception_ptr(XtreamError(outcome.errorKind, outcome.error)));
                break;
            }
        }
        // Does nothing after a release in the loop. Without a failure both lists were truly empty,
        // and the caller gets an empty list while the series are still to come.
        run->releaseCaller();
    }

    // The report's totals, the kinds never reached marked skipped, handed to the caller.
    void settleReport()
    {
        run->report.total = int(run->items->size());
        for (KindOutcome& kind : run->report.kinds)
            if (kind.state == KindOutcome::pending)
                kind.state = KindOutcome::skipped;
        if (options.onFinished)
            options.onFinished(run->report);
    }

    void settle(ContentType kind)
    {
        if (options.onKindSettled)
            options.onKindSettled(kind, run->report.kinds[std::size_t(kind)]);
    }

    // Throws the same kind of error that fetchGuarded() lets through from the client, so a cancel
    // between steps and one during a transfer end in the same handlers.
    void checkCancel() const
    {
        if (options.cancel.isCancelled())
            throw XtreamError(XtreamError::Kind::cancelled, QStringLiteral("The download was cancelled"));
    }

    // The fraction marks the step being started, not a share of items: 0.1 live, 0.4 movies, 0.7
    // series, and 1.0 at the end.
    void progress(const QString& message, double fraction) const
    {
        if (onProgress)
            onProgress(message, fraction);
    }
};

// Takes its arguments by value and holds the BackgroundDownload in its own coroutine frame. The
// steps use that object through `this`, so it must live until downloadAll() has ended, long after
// the caller's frame may be gone.
QCoro::Task<void> runInBackground(std::shared_ptr<Run> run, std::shared_ptr<XtreamApiService> api,
                                  XtreamCodes codes, PlaylistDownloadService::BatchHandler onBatch,
                                  PlaylistDownloadService::ProgressHandler onProgress,
                                  PlaylistDownloadService::Options options)
{
    BackgroundDownload download{std::move(run),     std::move(api),        std::move(codes),
                                std::move(onBatch), std::move(onProgress), std::move(options)};
    co_await download.downloadAll();
}

}  // namespace

PlaylistDownloadService::PlaylistDownloadService(std::shared_ptr<XtreamApiService> api)
    : m_api(std::move(api))
{}

// Returns the shared list once the caller is released, or rethrows the error it was released with.
// The list may still grow after the return, so a caller that needs a fixed one has to copy it.
QCoro::Task<std::shared_ptr<const QList<Channel>>>
PlaylistDownloadService::downloadPlaylistProgressive(XtreamCodes xtreamCodes, BatchHandler onBatch,
                                                     ProgressHandler onProgress, Options options)
{
    qCDebug(lcIngest) << "📥 Starting progressive playlist download...";
    qCDebug(lcIngest) << "   ⚡ Will return after FIRST batch is ready (non-blocking)";
    auto run = std::make_shared<Run>();
    run->started.start();
    // The promise is started and its future taken before the coroutine is created, because the
    // coroutine begins to run at once and may finish the promise before its creation returns.
    run->release.start();
    QFuture<void> released = run->release.future();
    // Runs on by itself once it first waits; it ends on its own.
    QCoro::Task<void> background = runInBackground(run, m_api, std::move(xtreamCodes), std::move(onBatch),
                                                   std::move(onProgress), std::move(options));
    co_await released;
    if (run->releaseError)
        std::rethrow_exception(run->releaseError);
    qCDebug(lcIngest).noquote() << "📤 Returning to caller with" << run->items->size()
                                << "items (background download continues)";
    std::shared_ptr<const QList<Channel>> items = run->items;
    co_return items;
}

}  // namespace zuvelo
