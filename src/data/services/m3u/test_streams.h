#pragma once

#include "domain/entities/channel.h"

#include <QList>

namespace zuvelo {

// Four public sample videos for the demo content: ids "test_0" to "test_3", group "Demo".
class TestStreams {
public:
    static QList<Channel> getTestChannels();
};

}  // namespace zuvelo
