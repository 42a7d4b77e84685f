#pragma once

#include "domain/entities/channel.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class LocalStorage;

// The one model of the signed-in user's catalogue. This is its first form: the fields and
// operations the start-up reads, with no loading behind them yet, so a signed-in start goes
// straight on to the home.
class ChannelProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    explicit ChannelProvider(LocalStorage& storage, QObject* parent = nullptr);

    const QList<Channel>& channels() const { return m_channels; }
    int channelCount() const { return int(m_channels.size()); }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool isLoading() const { return m_isLoading; }

    QCoro::Task<bool> loadFromCacheOnly(std::optional<QString> playlistUrl, QString userId);
    QCoro::Task<> smartLoadUserContent(bool forceRefresh = false);
    QCoro::Task<bool> refreshPlaylist();

signals:
    void changed();

private:
    LocalStorage& m_storage;
    QList<Channel> m_channels;
    std::optional<QString> m_error;
    bool m_isLoading = false;
};

}  // namespace zuvelo
