#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "domain/entities/user_account.h"
#include "domain/entities/xtream_codes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// What the live TV, movies and series tabs fetch themselves while the catalogue has nothing for
// them: the signed-in user's hosted live channels and movies and the series of the account's
// Xtream Codes panel. The app hands them its services behind this; tests hand them a stand-in.
class TVContentFetch : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;

    // The hosted id of the signed-in user; none when nobody is signed in. No network.
    virtual std::optional<QString> signedInUserId() const = 0;
    // The signed-in user's account row; none when signed out or without a row. May raise.
    virtual QCoro::Task<std::optional<UserAccount>> currentUserAccount() = 0;
    // The panel address and account a playlist address carries; none when it carries none.
    virtual std::optional<XtreamCodes> convertM3uUrlToXtream(const QString& playlistUrl) const = 0;
    // The panel's series, each made as the catalogue makes one from a series item (no seasons,
    // the server's counts). Raises on any failure.
    virtual QCoro::Task<QList<Series>> fetchSeriesOnly(XtreamCodes codes) = 0;
    // At most limit of the user's hosted movies, ordered by title. Raises on any failure.
    virtual QCoro::Task<QList<Channel>> fetchMovies(int limit, QString userId) = 0;
    // The user's hosted live channels, a few of each country. Raises on any failure.
    virtual QCoro::Task<QList<Channel>> fetchLiveChannels(QString userId) = 0;
};

}  // namespace zuvelo
