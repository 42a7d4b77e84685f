#pragma once

#include "state_fixture.h"

#include "iptv/iptv_routes.h"
#include "support/local_http_server.h"

namespace state_test {

// A provider test with the IPTV provider stand-in of the development stack served from the test
// process on a loopback port, and user "u1" signed in.
class IptvProviderTest : public ProviderTest {
protected:
    void startIptv(QList<devstack::IptvAccount> panels, qint64 items)
    {
        ASSERT_NE(http.port, 0);
        devstack::IptvProviderOptions options;
        options.mediaDir = dir.path();
        options.publicBaseUrl = base();
        options.imageBaseUrl = QStringLiteral("http://img.test/tmdb");
        options.accounts = std::move(panels);
        options.smallItems = items;
        devstack::registerIptvProvider(http.server, options);
        accounts->userId = QStringLiteral("u1");
    }

    QString base() const { return http.base(); }

    LocalHttpServer http;
};

}  // namespace state_test
