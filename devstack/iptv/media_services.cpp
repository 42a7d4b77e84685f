/*
 * Serves generated artwork and fixed answers about an IP address. An image request has its size
 * and file name checked first, then the picture is drawn on a cache miss and sent through
 * `writeRanged`, so clients can fetch parts of it. The picture depends just on size and name,
 * which is why the two together form the cache key. The IP routes answer from values copied out of
 * the options at registration.
 */
#include "iptv_routes.h"
#include "ranged_reply.h"

#include <QBuffer>
#include <QCache>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <map>
#include <memory>

namespace zuvelo::devstack {
namespace {

using Status = QHttpServerResponder::StatusCode;

// The widths TMDB serves; "original" stands for a large image.
int widthOf(const QString& size)
{
    static const std::map<QString, int> kWidths{
        {QStringLiteral("w92"), 92},   {QStringLiteral("w154"), 154},   {QStringLiteral("w185"), 185},
        {QStringLiteral("w300"), 300}, {QStringLiteral("w342"), 342},   {QStringLiteral("w500"), 500},
        {QStringLiteral("w780"), 780}, {QStringLiteral("w1280"), 1280}, {QStringLiteral("original"), 1280},
    };
    const auto it = kWidths.find(size);
    // 0 marks an unknown size, which the image route turns into a 404 before anything is drawn.
    return it == kWidths.end() ? 0 : it->second;
}

// A poster (2:3) or backdrop (16:9) whose colours come from the file name, so the same path
// always gives the same picture and neighbouring items look different.
QByteArray posterImage(const QString& size, const QString& file)
{
    const int width = widthOf(size);
    // A w1280 image is wide whatever its name, while "original" follows the name. Integer division
    // rounds down: w342 gives a 342x513 poster, and a w780 backdrop is 780x438.
    const bool wide = file.contains(QLatin1String("backdrop")) || size == QLatin1String("w1280");
    const int height = wide ? width * 9 / 16 : width * 3 / 2;
    // The size is left out of the hash, so a file has the same colours at each width.
    const size_t h = qHash(file, 0x5eed);
    const QColor top = QColor::fromHsv(int(h % 360), 160, 200);
    // The quotient drives the second hue and the remainder the first, so the two vary separately.
    // A hash of 1000 gives hues 280 and 122.
    const QColor bottom = QColor::fromHsv(int((h / 360 + 120) % 360), 200, 70);

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // RGB32 stores each pixel in 32 bits, so a scan line can be written as an array of QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Runs from 0 on the top row to 1 on the bottom one, blending the two colours; the `max`
        // avoids dividing by zero for a single row.
        const double t = double(y) / std::max(1, height - 1);
        for (int x = 0; x < width; ++x) {
            // A diagonal band makes the image recognisable as generated at a glance.
            const bool band = ((x + y) / std::max(1, width / 8)) % 4 == 0;
            // Every fourth diagonal stripe is 15% darker. At width 92 a stripe is 11 pixels, so x
            // + y from 0 to 10 is dark, then 44 to 54.
            const double k = band ? 0.85 : 1.0;
            line[x] = qRgb(int((top.red() * (1 - t) + bottom.red() * t) * k),
                           int((top.green() * (1 - t) + bottom.green() * t) * k),
                           int((top.blue() * (1 - t) + bottom.blue() * t) * k));
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The suffix test must agree with the one that picks the content type in the image route, or
    // the header would contradict the bytes.
    image.save(&buffer, file.endsWith(QLatin1String(".png")) ? "PNG" : "JPG", 85);
    return out;
}

struct Place {
    QString country;
    QString city;
};

// What the geolocation answers for the configured country code.
Place placeOf(const QString& code)
{
    static const std::map<QString, Place> kPlaces{
        {QStringLiteral("GB"), {QStringLiteral("United Kingdom"), QStringLiteral("London")}},
        {QStringLiteral("US"), {QStringLiteral("United States"), QStringLiteral("New York")}},
        {QStringLiteral("FR"), {QStringLiteral("France"), QStringLiteral("Paris")}},
        {QStringLiteral("DE"), {QStringLiteral("Germany"), QStringLiteral("Berlin")}},
        {QStringLiteral("ES"), {QStringLiteral("Spain"), QStringLiteral("Madrid")}},
        {QStringLiteral("IT"), {QStringLiteral("Italy"), QStringLiteral("Rome")}},
        {QStringLiteral("PT"), {QStringLiteral("Portugal"), QStringLiteral("Lisbon")}},
        {QStringLiteral("NL"), {QStringLiteral("Netherlands"), QStringLiteral("Amsterdam")}},
    };
    const auto it = kPlaces.find(code);
    // An unlisted code stands in as its own country name, with an empty city, so the geolocation
    // still answers.
    return it == kPlaces.end() ? Place{code, QString()} : it->second;
}

}  // namespace

void registerMediaServices(QHttpServer& server, const MediaServicesOptions& options)
{
    // Shared ownership keeps the cache alive in the route's handler after this function returns.
    // Each call makes its own cache, with a budget of 32 MiB, beyond which the least recently used
    // images are dropped.
    auto cache = std::make_shared<QCache<QString, QByteArray>>(32 * 1024 * 1024);  // cost: bytes
    server.route(QStringLiteral("/tmdb/t/p/<arg>/<arg>"), [cache](const QString& size, const QString& file,
                                                                  const QHttpServerRequest& request,
                                                                  QHttpServerResponder&& responder) {
        // Accepts a single name of up to 100 characters before one lower-case image suffix; a name
        // with a second dot gets a 404.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_\\-]{1,100}\\.(jpg|jpeg|png)$"));
        if (widthOf(size) == 0 || !name.match(file).hasMatch()) {
            responder.write(Status::NotFound);
            return;
        }
        const QString key = size + u'/' + file;
        if (!cache->contains(key)) {
            auto* image = new QByteArray(posterImage(size, file));
            // The cache takes ownership of the image. It would delete one larger than its whole
            // budget at once, and the lookup below would find nothing, but the largest picture is
            // 1280x1920, about 10 MB even as raw pixels. Keep that in mind when changing sizes or
            // budget.
            cache->insert(key, image, image->size());
        }
        const QByteArray type = file.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        writeRanged(std::move(responder), request, *cache->object(key), type,
                    {{"Cache-Control", "max-age=86400"}});
    });

    // Copied so that the handler doesn't refer to `options`, which may be gone when a request
    // comes.
    const QString ip = options.publicIp;
    server.route(QStringLiteral("/ip/echo"), [ip](const QHttpServerRequest& request,
                                                  QHttpServerResponder&& responder) {
        // Like public echo services: JSON for "format=json", the bare address otherwise.
        if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("format")) == QLatin1String("json"))
            responder.write(
                QJsonDocument(QJsonObject{{QStringLiteral("ip"), ip}}).toJson(QJsonDocument::Compact),
                "application/json");
        else
            responder.write(ip.toUtf8(), "text/plain");
    });

    const Place place = placeOf(options.countryCode);
    const QJsonObject geo{
        {QStringLiteral("ip"), options.publicIp},
        {QStringLiteral("city"), place.city},
        {QStringLiteral("country_code"), options.countryCode},
        {QStringLiteral("country_name"), place.country},
    };
    // The path is registered with and without its final slash, so both spellings get the same
    // answer.
    for (const char* path : {"/ip/geo/json/", "/ip/geo/json"})
        server.route(QString::fromLatin1(path), [geo](const QHttpServerRequest&, QHttpServerResponder&& r) {
            r.write(QJsonDocument(geo).toJson(QJsonDocument::Compact), "application/json");
        });
}

}  // namespace zuvelo::devstack
