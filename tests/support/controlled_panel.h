#pragma once

#include "support/local_http_server.h"

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>
#include <QUrlQuery>

// An Xtream Codes panel the test controls, on a loopback port: one live channel under a name the
// test sets, one film, and one series (id 7, "Harbor Lights", one episode whose stream is on this
// panel) whose list fails with a 500 as often as the test asks.
class ControlledPanel {
public:
    ControlledPanel()
    {
        http.server.route("/player_api.php", [this](const QHttpServerRequest& request) {
            const QUrlQuery query(request.url());
            const QString action = query.queryItemValue(QStringLiteral("action"));
            if (action == QLatin1String("get_live_streams"))
                return json(
                    R"j([{"num":1,"name":")j" + liveName.toUtf8() +
                    R"j(","stream_type":"live","stream_id":1,"category_id":"1","category_name":"UK | News"}])j");
            if (action == QLatin1String("get_vod_streams"))
                return json(R"j([{"num":1,"name":"Heat (1995)","stream_type":"movie","stream_id":2,)j"
                            R"j("category_id":"2","category_name":"Action","container_extension":"mp4"}])j");
            if (action == QLatin1String("get_series")) {
                if (seriesFailures > 0) {
                    --seriesFailures;
                    return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
                }
                return json(R"j([{"num":1,"series_id":7,"name":"Harbor Lights","category_id":"3",)j"
                            R"j("category_name":"Drama"}])j");
            }
            if (action == QLatin1String("get_series_info") &&
                query.queryItemValue(QStringLiteral("series_id")) == QLatin1String("7"))
                return json(
                    R"j({"info":{"name":"Harbor Lights"},"episodes":{"1":[{"id":"701","episode_num":1,)j"
                    R"j("title":"Pilot","container_extension":"mp4"}]}})j");
            return json("[]");
        });
    }
    QString base() const { return http.base(); }
    QString playlistUrl() const
    {
        return http.base() + QStringLiteral("/get.php?username=u&password=p&type=m3u_plus");
    }

    QString liveName = QStringLiteral("Old Channel");
    int seriesFailures = 0;

private:
    static QHttpServerResponse json(const QByteArray& body)
    {
        return QHttpServerResponse(QByteArrayLiteral("application/json"), body);
    }

    LocalHttpServer http;
};
