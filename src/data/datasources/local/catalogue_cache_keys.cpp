/*
 * Derives the names and hashes that tie cached catalogues to a user and a playlist, and chooses
 * between parsing a playlist and asking a panel. Identity and download source both let a playlist
 * address win over stored Xtream codes, so the two must keep the same precedence.
 */
#include "data/datasources/local/catalogue_cache_keys.h"

#include "core/utils/string_hash.h"
#include "data/services/xtream/xtream_api_service.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>

namespace zuvelo {

QString playlistUrlHash(const QString& playlistUrl)
{
    if (playlistUrl.isEmpty())
        return {};
    // Base 16 here, unlike the decimal stringHashText; 30 bits give at most eight digits, without
    // leading zeros.
    return QString::number(stringHash(playlistUrl), 16);
}

QString playlistIdentityHash(const UserCredentials& credentials)
{
    if (credentials.hasM3u())
        return playlistUrlHash(*credentials.m3uUrl());
    const std::optional<XtreamCodes>& codes = credentials.xtreamCodes();
    if (!codes)
        return {};
    // Each part led by its length, so no two different accounts give the same input.
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(QByteArrayLiteral("xtream"));
    // Lengths count UTF-8 bytes. "ab", "c" feeds "2:ab1:c" while "a", "bc" feeds "1:a2:bc", where
    // plain joining would give "abc" for both.
    for (const QString* part : {&codes->serverUrl(), &codes->username(), &codes->password()}) {
        const QByteArray bytes = part->toUtf8();
        sha.addData(QByteArray::number(bytes.size()) + ':');
        sha.addData(bytes);
    }
    return QString::fromLatin1(sha.result().toHex());
}

QString catalogueMemoryKey(const QString& userId)
{
    return QStringLiteral("channels_") + userId;
}

bool isPlainPlaylistFile(const QString& playlistUrl)
{
    const QUrl url(playlistUrl);
    const QUrlQuery query(url);
    // Tested before the path, so "/get.m3u?username=u&password=p" is not a plain file. Only the
    // presence of both names counts, even with empty values.
    if (query.hasQueryItem(QStringLiteral("username")) && query.hasQueryItem(QStringLiteral("password")))
        return false;
    const QString path = url.path().toLower();
    return path.endsWith(QLatin1String(".m3u")) || path.endsWith(QLatin1String(".m3u8"));
}

std::optional<XtreamCodes> xtreamDownloadCodes(const UserCredentials& credentials)
{
    // A playlist address decides the account; the stored codes serve only when there is none.
    if (!credentials.hasM3u())
        return credentials.xtreamCodes();
    if (isPlainPlaylistFile(*credentials.m3uUrl()))
        return std::nullopt;
    return XtreamApiService::convertM3uUrlToXtream(*credentials.m3uUrl());
}

}  // namespace zuvelo
