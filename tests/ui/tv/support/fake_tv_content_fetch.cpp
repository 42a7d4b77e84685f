/*
 * Lets a test decide when and how the fetches of the TV tabs end. Each fetch records its
 * arguments, stores a promise for its kind, emits changed and waits; the matching answer or fail
 * method then settles that promise. There is one slot per kind, so a fetch has to be pending
 * before it is answered, and answered before the next of its kind. Account lookups do not wait:
 * they are worked out from m_userId and m_playlistUrl.
 */
#include "fake_tv_content_fetch.h"

#include <QUrlQuery>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace zuvelo {

namespace {

// A new pending fetch; its future answers when the test says so.
template <typename T> QFuture<T> pend(std::shared_ptr<QPromise<T>>& pending)
{
    pending = std::make_shared<QPromise<T>>();
    pending->start();
    return pending->future();
}

// Answers a pending fetch, or fails it.
template <typename T> void settle(std::shared_ptr<QPromise<T>>& pending, const T& value)
{
    // Empties the slot before finishing, so it is free for a new fetch when the waiting one goes
    // on. The slot must hold a promise, as it is used unchecked.
    auto promise = std::exchange(pending, nullptr);
    promise->addResult(value);
    promise->finish();
}

template <typename T> void failWith(std::shared_ptr<QPromise<T>>& pending, const QString& message)
{
    auto promise = std::exchange(pending, nullptr);
    // The stored exception is thrown again at the co_await in the fetch and passes on to whoever
    // awaits its task.
    promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise->finish();
}

}  // namespace

std::optional<QString> FakeTVContentFetch::signedInUserId() const
{
    return m_userId.isEmpty() ? std::nullopt : std::optional(m_userId);
}

// Gives no account without a user id, an account without credentials when only the playlist
// address is empty, and otherwise one with both.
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
    // Keeps scheme, host and port as the server and drops the path. A missing password becomes an
    // empty text.
    return XtreamCodes(url.scheme() + QStringLiteral("://") + url.authority(),
                       query.queryItemValue("username"), query.queryItemValue("password"));
}

QCoro::Task<QList<Series>> FakeTVContentFetch::fetchSeriesOnly(XtreamCodes codes)
{
    ++m_seriesFetches;
    lastCodes = codes;
    // The promise is stored before changed goes out, so a test may answer from within that signal;
    // the co_await then finds a finished future.
    const QFuture<QList<Series>> future = pend(m_series);
    emit changed();
    QList<Series> series = co_await future;
    co_return series;
}

QCoro::Task<QList<Channel>> FakeTVContentFetch::fetchMovies(int limit, QString userId)
{
    ++m_movieFetches;
    lastMovieLimit = limit;
    lastMovieUser = userId;
    // As a task starts at once, the count and arguments above are already set when the call
    // returns to the tab.
    const QFuture<QList<Channel>> future = pend(m_movies);
    emit changed();
    QList<Channel> movies = co_await future;
    co_return movies;
}

QCoro::Task<QList<Channel>> FakeTVContentFetch::fetchLiveChannels(QString userId)
{
    ++m_liveFetches;
    lastLiveUser = userId;
    const QFuture<QList<Channel>> future = pend(m_live);
    emit changed();
    QList<Channel> channels = co_await future;
    co_return channels;
}

void FakeTVContentFetch::answerSeries(const QStringList& titles)
{
    QList<Series> series;
    for (const QString& title : titles) {
        Series::Fields fields;
        // The title serves as the id too, so equal titles give series with equal ids.
        fields.id = title;
        fields.title = title;
        series.append(Series(fields));
    }
    settle(m_series, series);
}

void FakeTVContentFetch::failSeries(const QString& message)
{
    failWith(m_series, message);
}

void FakeTVContentFetch::answerMovies(const QList<Channel>& movies)
{
    settle(m_movies, movies);
}

void FakeTVContentFetch::failMovies(const QString& message)
{
    failWith(m_movies, message);
}

void FakeTVContentFetch::answerLive(const QList<Channel>& channels)
{
    settle(m_live, channels);
}

void FakeTVContentFetch::failLive(const QString& message)
{
    failWith(m_live, message);
}

}  // namespace zuvelo
