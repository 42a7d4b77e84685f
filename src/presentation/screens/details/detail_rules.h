#pragma once

#include "domain/entities/channel.h"
#include "presentation/screens/details/detail_services.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Where playback of an item with a saved position begins: ask first, or start at once (none: the
// player's own start).
struct ResumePlan {
    bool ask = false;
    std::optional<int> start;
    int position = 0;
    int total = 0;
};

// The texts, colours and decisions the detail pages derive from their item, as plain functions
// (and, for QML, a singleton of the same).
class DetailRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static DetailRules* create(QQmlEngine*, QJSEngine*) { return new DetailRules; }

    // The name without a bracketed four-digit year; the blanks around the year fold into one.
    Q_INVOKABLE static QString cleanTitle(const QString& name);
    // The first bracketed four-digit year of the name, or an empty text.
    Q_INVOKABLE static QString yearInName(const QString& name);
    // "999 votes", "1.0K votes", "1.0M votes": a count that rounds to 1000K reads in millions.
    Q_INVOKABLE static QString voteCountText(int votes);
    // Green from 7.5, the accent from 6, orange below.
    Q_INVOKABLE static QColor ratingColor(double rating);
    // A rating text read as a number; not a number counts as 0.
    static double ratingValue(const QString& text, bool* ok = nullptr);
    // "HTTP", "HTTPS", "RTMP", "RTSP" by the URL's lower-case scheme, else "Unknown".
    Q_INVOKABLE static QString protocolOf(const QString& url);

    // Up to 20 other items of the movie's group, when that group names films.
    static QList<Channel> relatedMovies(const Channel& movie, const QList<Channel>& catalogue);
    // From a saved position: none or an unknown length starts without a position; between 5 %
    // and 95 % (both included) asks; past 95 % starts over at 0; below 5 % starts where it was.
    static ResumePlan resumePlanFor(const std::optional<SavedPosition>& saved);
};

}  // namespace zuvelo
