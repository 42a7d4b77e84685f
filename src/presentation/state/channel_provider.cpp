#include "presentation/state/channel_provider.h"

#include "core/logging/log.h"

namespace zuvelo {

ChannelProvider::ChannelProvider(LocalStorage& storage, QObject* parent) : QObject(parent), m_storage(storage) {}

QCoro::Task<bool> ChannelProvider::loadFromCacheOnly(std::optional<QString>, QString)
{
    co_return false;
}

QCoro::Task<> ChannelProvider::smartLoadUserContent(bool)
{
    m_error = QStringLiteral("Catalogue loading is not available in this build yet");
    qCWarning(lcCatalog).noquote() << "⚠️" << *m_error;
    emit changed();
    co_return;
}

QCoro::Task<bool> ChannelProvider::refreshPlaylist()
{
    co_return !m_channels.isEmpty();
}

}  // namespace zuvelo
