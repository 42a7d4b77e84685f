#include "fake_tv_content_fetch.h"

#include <QUrlQuery>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace zuvelo {

std::optional<QString> FakeTVContentFetch::signedInUserId() const
{
    return m_userId.isEmpty() ? std::nullopt : std::optional(m_userId);
}

QCoro::Task<std::optional<UserAccount>> FakeTVContentFetch::currentUserAccount()
{
    std::optional<UserAccount> account;
    if (!m_userId.isEmpty()) {
        UserAccount::Fields fields;
        fields.id = m_userId;
        fields.email = QStringLiteral("viewer@example.test");
        if (!m_playlistUrl.isEmpty()) {
            UserCredentials::Fields credentials;
            credentials.m3uUrl = m_playlistUrl;
            fields.credentials = UserCredentials(credentials);
        }
        account = UserAccount(fields);
    }
    co_return account;
}

std::optional<XtreamCodes> FakeTVContentFetch::convertM3uUrlToXtream(const QString& playlistUrl) const
{
    const QUrl url(playlistUrl);
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("username")))
        return std::nullopt;
    return XtreamCodes(url.scheme() + QStringLiteral("://") + url.authority(),
                       query.queryItemValue("username"), query.queryItemValue("password"));
}

QCoro::Task<QList<Series>> FakeTVContentFetch::fetchSeriesOnly(XtreamCodes codes)
{
    ++m_seriesFetches;
    lastCodes = codes;
    m_series = std::make_shared<QPromise<QList<Series>>>();
    m_series->start();
    const QFuture<QList<Series>> future = m_series->future();
    emit changed();
    QList<Series> series = co_await future;
    co_return series;
}

QCoro::Task<QList<Channel>> FakeTVContentFetch::fetchMovies(int limit, QString userId)
{
    ++m_movieFetches;
    lastMovieLimit = limit;
    lastMovieUser = userId;
    m_movies = std::make_shared<QPromise<QList<Channel>>>();
    m_movies->start();
    const QFuture<QList<Channel>> future = m_movies->future();
    emit changed();
    QList<Channel> movies = co_await future;
    co_return movies;
}

QCoro::Task<QList<Channel>> FakeTVContentFetch::fetchLiveChannels(QString userId)
{
    ++m_liveFetches;
    lastLiveUser = userId;
    m_live = std::make_shared<QPromise<QList<Channel>>>();
    m_live->start();
    const QFuture<QList<Channel>> future = m_live->future();
    emit changed();
    QList<Channel> channels = co_await future;
    co_return channels;
}

void FakeTVContentFetch::answerSeries(const QStringList& titles)
{
    QList<Series> series;
    for (const QString& title : titles) {
        Series::Fields fields;
        fields.id = title;
        fields.title = title;
        series.append(Series(fields));
    }
    auto promise = std::exchange(m_series, nullptr);
    promise->addResult(series);
    promise->finish();
}

void FakeTVContentFetch::failSeries(const QString& message)
{
    auto promise = std::exchange(m_series, nullptr);
    promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise->finish();
}

void FakeTVContentFetch::answerMovies(const QList<Channel>& movies)
{
    auto promise = std::exchange(m_movies, nullptr);
    promise->addResult(movies);
    promise->finish();
}

void FakeTVContentFetch::failMovies(const QString& message)
{
    auto promise = std::exchange(m_movies, nullptr);
    promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise->finish();
}

void FakeTVContentFetch::answerLive(const QList<Channel>& channels)
{
    auto promise = std::exchange(m_live, nullptr);
    promise->addResult(channels);
    promise->finish();
}

void FakeTVContentFetch::failLive(const QString& message)
{
    auto promise = std::exchange(m_live, nullptr);
    promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise->finish();
}

}  // namespace zuvelo
