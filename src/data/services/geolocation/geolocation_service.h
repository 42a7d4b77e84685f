#pragma once

#include "platform/storage/preferences_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zuvelo {

// The user's country code: a code chosen by hand, else the one detected earlier, else one lookup
// at the IP-geolocation service. Never raises; "none" when nothing is known.
class GeolocationService {
public:
    using Preferences = std::function<PreferencesStore()>;

    // geoBaseUrl: the IP-geolocation service; its "/json/" answers the caller's country.
    GeolocationService(QNetworkAccessManager& network, Preferences preferences,
                       QString geoBaseUrl = defaultBaseUrl(),
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

    static QString defaultBaseUrl();
    QCoro::Task<std::optional<QString>> getUserCountryCode();

private:
    QCoro::Task<std::optional<QString>> lookUp();

    QNetworkAccessManager& m_network;
    Preferences m_preferences;
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
};

}  // namespace zuvelo
