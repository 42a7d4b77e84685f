/*
 * Turns a playlist body into channels in two separate steps: decodeBody chooses the text encoding,
 * and parse walks the lines, pairing an #EXTINF line with the address on the line after it. The
 * attributes of the #EXTINF line pass through parseAttributes into ChannelModel::fromM3U.
 */
#include "data/datasources/remote/m3u_parser_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace zuvelo {

QHash<QString, QString> M3UParserService::parseAttributes(QStringView line)
{
    // Matches pairs such as tvg-id="x". An empty value is kept, a value without quotes is not
    // matched, and a repeated name keeps its last value.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(([A-Za-z0-9_]+-?[A-Za-z0-9_]+)="([^"]*)")re"));
    QHash<QString, QString> attributes;
    for (auto it = pattern.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        attributes.insert(match.captured(1), match.captured(2));
    }
    return attributes;
}

QList<ChannelModel> M3UParserService::parse(QStringView content, const ProgressCallback& onProgress) const
{
    try {
        const QList<QStringView> lines = content.split(u'\n');
        const qsizetype count = lines.size();
        QList<ChannelModel> channels;
        for (qsizetype i = 0; i < count; ++i) {
            const QStringView line = lines[i].trimmed();
            if (line.startsWith(u"#EXTINF:")) {
                const qsizetype comma = line.lastIndexOf(u',');
                const QStringView name =
                    comma < 0 ? QStringView(u"Unknown Channel") : line.sliced(comma + 1).trimmed();
                const QStringView url = i + 1 < count ? lines[i + 1].trimmed() : QStringView();
                // An entry followed by a blank line or one starting with # is left out. The loop
                // still visits that next line, so an #EXTINF there gets its own turn.
                if (!url.isEmpty() && !url.startsWith(u'#'))
                    channels.append(ChannelModel::fromM3U(name, url, parseAttributes(line)));
            }
            const qsizetype done = i + 1;
            // Reports after every 100 lines and after the last: 250 lines give 0.4, 0.8 and 1.0.
            if (onProgress && (done % 100 == 0 || done == count))
                onProgress(double(done) / double(count));
        }
        return channels;
    } catch (const std::exception& e) {
        const QString error = errorText(e);
        qCWarning(lcIngest).noquote() << "❌ M3U Parser error:" << error;
        throw ParseException(QStringLiteral("Failed to parse M3U content: ") + error);
    }
}

QString M3UParserService::decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    static const QRegularExpression charsetPattern(QStringLiteral(R"(charset\s*=\s*"?([^";\s]+))"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch charset = charsetPattern.match(QString::fromLatin1(contentType));
    if (charset.hasMatch()) {
        QStringDecoder decoder(charset.captured(1).toLatin1().constData(), QStringDecoder::Flag::Stateless);
        // A charset name Qt does not know falls through to the guess below, while bad bytes in a
        // known one are an error.
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (decoder.hasError())
                throw ParseException(QStringLiteral("Body is not valid %1").arg(charset.captured(1)));
            return text;
        }
    }
    // Stateless makes a sequence cut off at the end count as an error. Latin-1 has a character for
    // every byte, so the last resort cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

}  // namespace zuvelo
