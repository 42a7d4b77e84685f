#pragma once

#include "data/services/hosted/hosted_catalogue.h"
#include "domain/entities/channel.h"
#include "platform/hosted/hosted_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThreadPool>

namespace zuvelo {

class HostedBackendClient;

// The signed-in user's catalogue in the hosted database ("user_playlists" and the series
// tables): the upload of parsed live channels and movies, the read of that copy, and the removal
// of the user's series. Every row carries the user's hosted authentication id.
class PremiumContentService : public HostedCatalogue {
public:
    static constexpr int kChunkRows = 1000;
    static constexpr int kChunksPerBatch = 5;
    static constexpr int kLiveReadLimit = 100'000;
    static constexpr int kMovieReadLimit = 100'000;
    static constexpr int kPageRows = 1000;

    explicit PremiumContentService(HostedBackendClient& client);
    ~PremiumContentService() override;

    // Replaces the user's live and movie rows with these items: duplicates by id are dropped
    // (live channels first), the old rows deleted, then the rows inserted in batches of up to five
    // concurrent chunks of 1,000. True when every row was stored; a failing chunk does not stop the
    // others. Never raises.
    QCoro::Task<bool> uploadParsedContentOptimized(QList<Channel> liveChannels, QList<Channel> movies,
                                                   QList<Channel> series, QString userId);

    QCoro::Task<QList<Channel>> loadUserContent(QString userId) override;
    QCoro::Task<bool> uploadParsedContent(QList<Channel> live, QList<Channel> movies,
                                          QString userId) override;
    QCoro::Task<void> deleteUserSeries(QString userId) override;

private:
    QCoro::Task<int> insertChunk(PreparedRows rows);
    QCoro::Task<QList<Channel>> readKind(QString userId, QString contentType, int limit);

    HostedBackendClient& m_client;
    QThreadPool m_worker;  // last: its destructor waits for a batch still being made
};

}  // namespace zuvelo
