#include "fake_tv_catalogue.h"

#include "core/qml/root_instance.h"
#include "presentation/screens/tv/tv_services.h"

#include <QCoreApplication>

namespace {

// The TV screens reach their services through the root's instance. A harness has no root: it
// gets one without a navigator or a session, so navigations are only announced.
void provideTVServices()
{
    using namespace zuvelo;
    RootInstance<TVServices>::set(new TVServices(nullptr, nullptr, QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(provideTVServices)

namespace zuvelo {

void FakeTVCatalogue::loadLastPlaylist()
{
    ++m_loadRequests;
    emit changed();
}

void FakeTVCatalogue::clearChannels()
{
    ++m_clearRequests;
    setChannels({});
}

void FakeTVCatalogue::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

void FakeTVCatalogue::setChannels(QList<Channel> channels)
{
    m_channels = std::move(channels);
    m_index = std::make_unique<CatalogueIndex>(m_channels, nullptr);
    emit changed();
}

Channel FakeTVCatalogue::channel(const QString& id, const QString& name, const QString& url,
                                 const QString& country, const QString& group, const QString& logo)
{
    ChannelFields fields;
    fields.id = id;
    fields.name = name;
    fields.url = url;
    if (!country.isEmpty())
        fields.country = country;
    if (!group.isEmpty())
        fields.group = group;
    if (!logo.isEmpty())
        fields.logo = logo;
    return Channel(fields);
}

void FakeTVCatalogue::generate(int count, const QStringList& countries)
{
    QList<Channel> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        list.append(channel(QStringLiteral("ch") + n, QStringLiteral("Channel ") + n,
                            QStringLiteral("http://iptv.test/live/u/p/") + n + QStringLiteral(".ts"),
                            countries.isEmpty() ? QString() : countries[i % countries.size()],
                            QStringLiteral("News")));
    }
    setChannels(std::move(list));
}

void FakeTVCatalogue::add(const QString& name, const QString& url, const QString& country,
                          const QString& group, const QString& logo)
{
    QList<Channel> list = m_channels;
    list.append(channel(QStringLiteral("x") + QString::number(list.size()), name, url, country, group, logo));
    setChannels(std::move(list));
}

void FakeTVCatalogue::reset()
{
    m_loading = false;
    m_loadRequests = 0;
    m_clearRequests = 0;
    setChannels({});
}

}  // namespace zuvelo
