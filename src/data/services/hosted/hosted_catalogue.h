#pragma once

#include "domain/entities/channel.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace zuvelo {

// The user's catalogue in the hosted database as the catalogue loads use it.
class HostedCatalogue {
public:
    virtual ~HostedCatalogue() = default;
    // The user's hosted live channels, then movies; empty when there is no hosted copy.
    // May raise.
    virtual QCoro::Task<QList<Channel>> loadUserContent(QString userId) = 0;
    // Replaces the user's hosted live and movie rows; true when every row was stored. Never raises.
    virtual QCoro::Task<bool> uploadParsedContent(QList<Channel> live, QList<Channel> movies,
                                                  QString userId) = 0;
    // Removes the user's hosted series rows (with their seasons and episodes). May raise.
    virtual QCoro::Task<void> deleteUserSeries(QString userId) = 0;
    // The user's catalogue as the service serves it for loading an account's content (its
    // catalogue read); here, the same as loadUserContent. May raise.
    virtual QCoro::Task<QList<Channel>> fetchCatalogue(QString userId)
    {
        return loadUserContent(std::move(userId));
    }
};

}  // namespace zuvelo
