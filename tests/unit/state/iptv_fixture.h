#pragma once

#include "state_fixture.h"

#include "iptv/iptv_routes.h"

#include <QHostAddress>
#include <QHttpServer>

namespace state_test {

// A provider test with the IPTV provider stand-in of the development stack served from the test
// process on a loopback port, and user "u1" signed in.
class IptvProviderTest : public ProviderTest {
protected:
    void startIptv(QList<devstack::IptvAccount> panels, qint64 items)
    {
        ASSERT_NE(port, 0);
        devstack::IptvProviderOptions options;
        options.mediaDir = dir.path();
        options.publicBaseUrl = base();
        options.imageBaseUrl = QStringLiteral("http://img.test/tmdb");
        options.accounts = std::move(panels);
        options.smallItems = items;
        devstack::registerIptvProvider(server, options);
        accounts->userId = QStringLiteral("u1");
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    QHttpServer server;
    quint16 port = server.listen(QHostAddress::LocalHost, 0);
};

}  // namespace state_test
