/*
 * Keeps the services handed to it and gives out copies of their pointers, or an empty set without
 * a root.
 */
#include "presentation/player/player_services.h"

#include "core/qml/root_instance.h"

namespace zuvelo {

PlayerContext::PlayerContext(PlayerServices services, QObject* parent) : QObject(parent), m_services(services)
{}

PlayerServices PlayerContext::rootServices()
{
    const PlayerContext* context = RootInstance<PlayerContext>::get();
    return context ? context->services() : PlayerServices{};
}

}  // namespace zuvelo
