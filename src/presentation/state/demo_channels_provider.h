#pragma once

#include "domain/entities/channel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRandomGenerator>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class HostedBackendClient;

// Where the guest catalogue's rows come from: the active rows of the hosted guest table, at most
// `limit`, in the order the server answers. May raise.
class GuestContentSource {
public:
    virtual ~GuestContentSource() = default;
    virtual QCoro::Task<QJsonArray> fetchActiveRows(int limit) = 0;
};

// The guest table through the hosted backend client.
class HostedGuestContentSource final : public GuestContentSource {
public:
    explicit HostedGuestContentSource(HostedBackendClient& client) : m_client(client) {}
    QCoro::Task<QJsonArray> fetchActiveRows(int limit) override;

private:
    HostedBackendClient& m_client;
};

// The guest catalogue as the signed-in model shows it: the active live items, then the movies,
// each in the order of their category. Raises when the rows cannot be read.
QCoro::Task<QList<Channel>> readPublicContent(GuestContentSource& source);

// The curated catalogue of people without an account: the guest table's items, or four built-in
// sample streams when the table yields nothing. Screens read copies; each load replaces the list.
class DemoChannelsProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasChannels READ hasChannels NOTIFY changed)

public:
    static constexpr int kMaxRows = 1000;
    static constexpr int kExploreSize = 10;
    static constexpr int kQuickStartSize = 5;

    // Without a source every load gives the samples.
    explicit DemoChannelsProvider(GuestContentSource* source = nullptr, QObject* parent = nullptr);

    // One guest row as an item; none when a required text (id, title, stream_url) is missing.
    static std::optional<Channel> channelFromGuestRow(const QJsonObject& row);

    QCoro::Task<void> loadGuestContent();
    QCoro::Task<void> loadDemoChannels();

    bool isLoading() const { return m_isLoading; }
    bool hasChannels() const { return !m_guestChannels.isEmpty(); }
    const QList<Channel>& allItems() const { return m_guestChannels; }
    // Live, series and untyped items.
    QList<Channel> guestChannels() const;
    // Items typed vod.
    QList<Channel> guestMovies() const;
    QList<Channel> quickStartChannels() const;
    // A fresh random pick of about ten items on every call, each item at most once.
    QList<Channel> exploreChannels();

    // Tests fix the shuffles.
    void seedRandom(quint32 seed) { m_random.seed(seed); }

signals:
    void changed();

private:
    void setLoading(bool loading);

    GuestContentSource* m_source;
    QList<Channel> m_guestChannels;
    bool m_isLoading = false;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};

}  // namespace zuvelo
