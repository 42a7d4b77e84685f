#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"
#include "domain/entities/series.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class HostedBackendClient;

// Search in the user's hosted catalogue: the database's search and suggestion procedures, with
// plain table queries when a procedure fails, and the read of one series with its seasons and
// episodes for a search result. Every filter value goes out in the filter syntax's quoted form,
// so no text a user types can add a condition or widen a pattern.
class OptimizedSearchService {
public:
    static constexpr int kPageSize = 200;
    static constexpr int kSeriesRows = 101;
    static constexpr int kSuggestionLimit = 10;

    explicit OptimizedSearchService(HostedBackendClient& client);

    // Up to kPageSize items from `offset`, in the procedure's order; a blank query, or one with
    // nothing searchable left for the table fallback, gives none. A failure of the fallback raises.
    QCoro::Task<QList<Channel>> searchAllContent(QString query, QString userId,
                                                 std::optional<ContentType> contentType = std::nullopt,
                                                 int offset = 0);
    // Up to kSuggestionLimit titles for a query of two characters or more. A failure of the
    // fallback raises.
    QCoro::Task<QStringList> getSearchSuggestions(QString query, QString userId);
    // None when the series is not the user's or cannot be read (logged).
    QCoro::Task<std::optional<Series>> fetchSeriesById(QString seriesId, QString userId);
    // None when no series or several of the user's carry exactly this title (logged).
    QCoro::Task<std::optional<Series>> fetchSeriesByTitle(QString title, QString userId);

    // Lower case; every character but ASCII letters, digits, "_" and white space made a space;
    // white space runs made one space; trimmed.
    static QString _normalizeForSearch(const QString& query);
    // The pattern's own characters (\ % _) escaped so they match themselves.
    static QString _escapeSearchPattern(const QString& text);
    // One catalogue row of the procedure or of user_playlists; raises on a value of another type.
    static Channel _mapRowToChannel(const QJsonObject& row);
    // One series_metadata row as an item; raises on a value of another type.
    static Channel _mapSeriesRowToChannel(const QJsonObject& row);

private:
    QCoro::Task<QList<Channel>> _fallbackSearch(QString query, QString userId,
                                                std::optional<ContentType> contentType, int offset);

    HostedBackendClient& _supabase;
};

}  // namespace zuvelo
