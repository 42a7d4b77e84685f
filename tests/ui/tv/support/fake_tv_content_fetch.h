#pragma once

#include "presentation/screens/tv/tv_content_fetch.h"

#include <QFuture>
#include <QPromise>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zuvelo {

// The tabs' own fetches, answered when the test says so.
class FakeTVContentFetch : public TVContentFetch {
    Q_OBJECT
    QML_ELEMENT
    // Empty: nobody is signed in.
    Q_PROPERTY(QString userId MEMBER m_userId NOTIFY changed)
    // The signed-in account's playlist address; empty: an account without one.
    Q_PROPERTY(QString playlistUrl MEMBER m_playlistUrl NOTIFY changed)
    Q_PROPERTY(int seriesFetches MEMBER m_seriesFetches NOTIFY changed)
    Q_PROPERTY(int movieFetches MEMBER m_movieFetches NOTIFY changed)
    Q_PROPERTY(int liveFetches MEMBER m_liveFetches NOTIFY changed)

public:
    using TVContentFetch::TVContentFetch;

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<std::optional<UserAccount>> currentUserAccount() override;
    // Any address with a "username" query parameter stands for a panel.
    std::optional<XtreamCodes> convertM3uUrlToXtream(const QString& playlistUrl) const override;
    QCoro::Task<QList<Series>> fetchSeriesOnly(XtreamCodes codes) override;
    QCoro::Task<QList<Channel>> fetchMovies(int limit, QString userId) override;
    QCoro::Task<QList<Channel>> fetchLiveChannels(QString userId) override;

    // Answers the pending series fetch with series of these titles, or fails it.
    Q_INVOKABLE void answerSeries(const QStringList& titles);
    Q_INVOKABLE void failSeries(const QString& message);
    // Answers the pending movie fetch with these movies, or fails it.
    void answerMovies(const QList<Channel>& movies);
    void failMovies(const QString& message);
    // Answers the pending live channel fetch with these channels, or fails it.
    void answerLive(const QList<Channel>& channels);
    void failLive(const QString& message);

    int lastMovieLimit = 0;
    QString lastMovieUser;
    QString lastLiveUser;
    std::optional<XtreamCodes> lastCodes;

signals:
    void changed();

private:
    QString m_userId;
    QString m_playlistUrl;
    int m_seriesFetches = 0;
    int m_movieFetches = 0;
    int m_liveFetches = 0;
    std::shared_ptr<QPromise<QList<Series>>> m_series;
    std::shared_ptr<QPromise<QList<Channel>>> m_movies;
    std::shared_ptr<QPromise<QList<Channel>>> m_live;
};

}  // namespace zuvelo
