/*
 * Cuts a leading catalogue kind off a group name with one case-insensitive pattern.
 */
#include "core/utils/genre_label.h"

#include <QRegularExpression>

namespace zuvelo {

QString genreLabel(const QString& group)
{
    // The \S leaves a bare "Movies |" whole, as no label would remain.
    static const QRegularExpression kindPrefix(
        QStringLiteral(R"(^\s*(?:movies?|films?|vod|series)\s*[|:/\-–]\s*(\S.*)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kindPrefix.match(group);
    return match.hasMatch() ? match.captured(1).trimmed() : group;
}

}  // namespace zuvelo
