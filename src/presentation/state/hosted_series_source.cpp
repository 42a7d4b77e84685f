/*
 * Adapts two hosted services to the HostedSeries interface. Reads and single saves go to the
 * shared PremiumContentService, while bulk imports, replacement and removal each build a
 * short-lived SeriesImporterService on the same client. No result is cached here and no exception
 * is caught, so failures reach whoever awaits the task.
 */
#include "presentation/state/hosted_series_source.h"

#include "data/services/hosted/premium_content_service.h"
#include "data/services/hosted/series_importer_service.h"

namespace zuvelo {

HostedSeriesSource::HostedSeriesSource(std::shared_ptr<PremiumContentService> service,
                                       HostedBackendClient& client)
    : m_service(std::move(service)),
      m_client(client)
{}

QCoro::Task<QJsonArray> HostedSeriesSource::fetchSeriesHierarchical(QString userId)
{
    // Not a coroutine itself: the service's task is returned as it is, without a second coroutine
    // frame around it.
    return m_service->fetchSeriesHierarchical(std::move(userId));
}

QCoro::Task<QJsonArray> HostedSeriesSource::cachedSeriesCounts(QString userId)
{
    return m_service->cachedSeriesCounts(std::move(userId));
}

QCoro::Task<std::optional<QJsonObject>> HostedSeriesSource::loadCachedSeries(QString userId,
                                                                             QString xtreamSeriesId)
{
    return m_service->loadCachedSeries(std::move(userId), std::move(xtreamSeriesId));
}

QCoro::Task<void> HostedSeriesSource::saveSeries(QString userId, QJsonObject series)
{
    return m_service->saveSeries(std::move(userId), std::move(series));
}

QCoro::Task<void> HostedSeriesSource::importSeriesFromChannels(QList<Channel> items, QString userId,
                                                               ImportProgress onProgress)
{
    // A local of this coroutine, so it lives in the frame until the awaited import ends. Returning
    // the importer's task directly would destroy the importer while that task could still be
    // suspended.
    SeriesImporterService importer(m_client);
    co_await importer.importSeriesFromChannels(std::move(items), std::move(userId), std::move(onProgress));
}

QCoro::Task<void> HostedSeriesSource::replaceSeries(QList<Series> series, QString userId)
{
    SeriesImporterService importer(m_client);
    // This call takes no progress callback from its caller, so a default-constructed one fills the
    // place before the final argument.
    SeriesImporterService::Progress none;
    co_await importer.importSeries(std::move(series), std::move(userId), none, true);
}

QCoro::Task<void> HostedSeriesSource::removeSeriesBefore(QString userId, QString since)
{
    SeriesImporterService importer(m_client);
    co_await importer.removeSeriesBefore(std::move(userId), std::move(since));
}

}  // namespace zuvelo
