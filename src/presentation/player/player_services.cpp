#include "presentation/player/player_services.h"

namespace zuvelo {

PlayerServices& PlayerServices::current()
{
    static PlayerServices services;
    return services;
}

}  // namespace zuvelo
