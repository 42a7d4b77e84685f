#pragma once

#include "data/services/xtream/cancellation_token.h"
#include "data/services/xtream/xtream_list_decoder.h"
#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"
#include "domain/entities/xtream_codes.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace zuvelo {

class XtreamApiService;

// How one kind of a progressive download ended.
struct KindOutcome {
    enum State { pending, delivered, failed, skipped } state = pending;
    int count = 0;  // items delivered
    QString error;  // for failed
    XtreamError::Kind errorKind = XtreamError::Kind::network;
    bool fromResume = false;  // delivered from a previous run's items, not fetched
};

// The end of a progressive download, reported once the background part has finished.
struct DownloadReport {
    std::array<KindOutcome, 3> kinds;  // by ContentType: live, vod, series
    bool cancelled = false;
    int total = 0;

    const KindOutcome& of(ContentType type) const { return kinds[std::size_t(type)]; }
    // Every kind delivered (an empty kind counts) and nothing cancelled.
    bool complete() const
    {
        for (const KindOutcome& kind : kinds)
            if (kind.state != KindOutcome::delivered)
                return false;
        return !cancelled;
    }
    // The first failure's text, empty when none failed.
    QString firstError() const;
};

// Downloads a whole Xtream Codes catalogue and hands it over in three batches, one per kind:
// live channels and movies first (phase 1), then the series list (phase 2, in the background).
// The caller waits only until the first non-empty batch has been handled; everything after it
// continues in the background and is appended to the list the caller received.
class PlaylistDownloadService {
public:
    using BatchHandler = std::function<QCoro::Task<void>(QList<Channel> items, ContentType kind)>;
    using ProgressHandler = std::function<void(const QString& message, double fraction)>;
    using FinishHandler = std::function<void(const DownloadReport& report)>;

    // Kinds a previous, unfinished download already delivered: handed over again from these
    // items instead of being fetched.
    struct Resume {
        std::optional<QList<Channel>> live;
        std::optional<QList<Channel>> vod;
    };

    struct Options {
        Resume resume;
        CancellationToken cancel;  // stops the download between steps and aborts its transfer
        // Called when a kind's fetch has settled (delivered or failed), before its batch.
        std::function<void(ContentType kind, const KindOutcome& outcome)> onKindSettled;
        FinishHandler onFinished;  // called once, after the last step, also after a cancel
    };

    explicit PlaylistDownloadService(std::shared_ptr<XtreamApiService> api);

    // The accumulated list: every batch delivered so far, later batches appended to the same list.
    // Fails (XtreamError) when phase 1 fails before any batch was delivered, when it was cancelled
    // before, or when it delivered nothing while a kind failed; both lists legitimately empty give
    // an empty list.
    QCoro::Task<std::shared_ptr<const QList<Channel>>> downloadPlaylistProgressive(XtreamCodes xtreamCodes,
                                                                                   BatchHandler onBatch,
                                                                                   ProgressHandler onProgress,
                                                                                   Options options = {});

    XtreamApiService& api() const { return *m_api; }

private:
    std::shared_ptr<XtreamApiService> m_api;
};

}  // namespace zuvelo
