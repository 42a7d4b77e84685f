/*
 * Declares the hosted implementation of HostedSeries, which keeps no series data of its own, only
 * the two services' means of access. Arguments are taken by value, so a suspended call does not
 * depend on the caller's variables.
 */
#pragma once

#include "presentation/state/catalogue_services.h"

#include <memory>

namespace zuvelo {

class HostedBackendClient;
class PremiumContentService;

// The user's hosted series through the hosted catalogue service and the playlist series importer.
class HostedSeriesSource final : public HostedSeries {
public:
    HostedSeriesSource(std::shared_ptr<PremiumContentService> service, HostedBackendClient& client);

    QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString userId) override;
    QCoro::Task<QJsonArray> cachedSeriesCounts(QString userId) override;
    QCoro::Task<std::optional<QJsonObject>> loadCachedSeries(QString userId, QString xtreamSeriesId) override;
    QCoro::Task<void> saveSeries(QString userId, QJsonObject series) override;
    QCoro::Task<void> importSeriesFromChannels(QList<Channel> items, QString userId,
                                               ImportProgress onProgress) override;
    QCoro::Task<void> replaceSeries(QList<Series> series, QString userId) override;
    QCoro::Task<void> removeSeriesBefore(QString userId, QString since) override;

private:
    // Shared ownership: the service stays alive at least as long as this object.
    std::shared_ptr<PremiumContentService> m_service;
    // Not owned: the client must outlive this object and the imports it has started.
    HostedBackendClient& m_client;
};

}  // namespace zuvelo
