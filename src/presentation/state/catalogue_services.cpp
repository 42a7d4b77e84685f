/*
 * Turns a failed account read into an empty result, and gives the series cache calls bodies that
 * do nothing, so a backend must implement only the hierarchy read.
 */
#include "presentation/state/catalogue_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"

namespace zuvelo {

QCoro::Task<std::optional<UserAccount>> CallbackAccountSource::getCurrentUserAccount()
{
    std::optional<UserAccount> account;
    try {
        // The await stays inside the try because a task's exception is rethrown here; an empty
        // callable throws std::bad_function_call, which ends the same way.
        account = co_await m_account();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Could not read the account:" << errorText(e);
    }
    co_return account;
}

QCoro::Task<QJsonArray> HostedSeries::cachedSeriesCounts(QString)
{
    co_return QJsonArray();
}

QCoro::Task<std::optional<QJsonObject>> HostedSeries::loadCachedSeries(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<void> HostedSeries::saveSeries(QString, QJsonObject)
{
    co_return;
}

QCoro::Task<void> HostedSeries::importSeriesFromChannels(QList<Channel>, QString, ImportProgress)
{
    // The progress callback is not called, not even with (0, 0).
    co_return;
}

QCoro::Task<void> HostedSeries::replaceSeries(QList<Series>, QString)
{
    // Normal completion here doesn't mean that anything was stored.
    co_return;
}

QCoro::Task<void> HostedSeries::removeSeriesBefore(QString, QString)
{
    co_return;
}

}  // namespace zuvelo
