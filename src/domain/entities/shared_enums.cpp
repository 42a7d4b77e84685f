/*
 * Gives the enums their text form and, for content types, turns text back into the enum. Each bare
 * name is spelled once, in a name function's switch, and the matching full-name function puts the
 * type's name and a dot before it: FeedbackType::bug gives "FeedbackType.bug".
 */
#include "domain/entities/shared_enums.h"
#include "domain/entities/content_type.h"

namespace zuvelo {

QString contentTypeName(ContentType type)
{
    switch (type) {
    case ContentType::live:
        return QStringLiteral("live");
    case ContentType::vod:
        return QStringLiteral("vod");
    case ContentType::series:
        return QStringLiteral("series");
    }
    // With no default case, the compiler can warn here about an enumerator left out. Reaching this
    // line is undefined behaviour, so a number cast to the enum must be checked first.
    Q_UNREACHABLE();
    return {};
}

std::optional<ContentType> contentTypeFromName(QStringView name)
{
    // Matching against contentTypeName keeps both directions on one spelling. The match is exact:
    // "vod" is found, "VOD" gives nullopt. A new enumerator has to join this list too.
    for (const auto type : {ContentType::live, ContentType::vod, ContentType::series}) {
        if (name == contentTypeName(type))
            return type;
    }
    return std::nullopt;
}

QString contentTypeFullName(ContentType type)
{
    return QStringLiteral("ContentType.") + contentTypeName(type);
}

QString feedbackTypeName(FeedbackType type)
{
    switch (type) {
    case FeedbackType::bug:
        return QStringLiteral("bug");
    case FeedbackType::feature:
        return QStringLiteral("feature");
    case FeedbackType::improvement:
        return QStringLiteral("improvement");
    case FeedbackType::other:
        return QStringLiteral("other");
    }
    Q_UNREACHABLE();
    return {};
}

QString feedbackTypeFullName(FeedbackType type)
{
    return QStringLiteral("FeedbackType.") + feedbackTypeName(type);
}

QString playerTypeFullName(PlayerType type)
{
    switch (type) {
    case PlayerType::mpv:
        return QStringLiteral("PlayerType.mpv");
    }
    Q_UNREACHABLE();
    return {};
}

}  // namespace zuvelo
