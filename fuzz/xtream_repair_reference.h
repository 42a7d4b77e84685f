#pragma once

// The Xtream text repair as it was first written, one global regular expression replacement per
// step over a UTF-16 copy of the text: the reference the byte-level repair is compared against.

#include <QRegularExpression>
#include <QString>

#include <array>

inline QByteArray referenceRepairXtreamJson(const QByteArray& text)
{
    using RE = QRegularExpression;
    struct Step {
        RE pattern;
        QString replacement;
    };
    static const std::array<Step, 14> kSteps{{
        {RE(QStringLiteral("null\"")), QStringLiteral("null,\"")},
        {RE(QStringLiteral("true\"")), QStringLiteral("true,\"")},
        {RE(QStringLiteral("false\"")), QStringLiteral("false,\"")},
        {RE(QStringLiteral("\\}\"")), QStringLiteral("},\"")},
        {RE(QStringLiteral("\\]\"")), QStringLiteral("],\"")},
        {RE(QStringLiteral("(\\d)\"")), QStringLiteral("\\1,\"")},
        {RE(QStringLiteral(",\\s*([a-zA-Z_][a-zA-Z0-9_]*)\":")), QStringLiteral(",\"\\1\":")},
        {RE(QStringLiteral("\\{\\s*([a-zA-Z_][a-zA-Z0-9_]*)\":")), QStringLiteral("{\"\\1\":")},
        {RE(QStringLiteral("\"([^\"]+)\"(\\d+\\.?\\d*)([,\\}\\]])")), QStringLiteral("\"\\1\":\\2\\3")},
        {RE(QStringLiteral("\"([^\"]+)\"\"([^\"]*)\"")), QStringLiteral("\"\\1\":\"\\2\"")},
        {RE(QStringLiteral("\"([^\"]+)\"\\s+\"")), QStringLiteral("\"\\1\":\"")},
        {RE(QStringLiteral(",\\s*\\}")), QStringLiteral("}")},
        {RE(QStringLiteral(",\\s*\\]")), QStringLiteral("]")},
        {RE(QStringLiteral(",\\s*,")), QStringLiteral(",")},
    }};
    QString out = QString::fromUtf8(text);
    for (const Step& step : kSteps)
        out.replace(step.pattern, step.replacement);
    return out.toUtf8();
}
