#pragma once

#include "data/models/channel_model.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace zuvelo {

// Reads a whole M3U text into ChannelModel records through ChannelModel::fromM3U. Each line is
// trimmed; a header ("#EXTINF:") takes the very next line as its URL when that line is not empty
// and does not begin with "#". Holds no state.
class M3UParserService {
public:
    using ProgressCallback = std::function<void(double)>;

    // Reports lines done / line count after every 100 lines and at the end. Throws
    // ParseException("Failed to parse M3U content: ...") on any failure.
    QList<ChannelModel> parse(QStringView content, const ProgressCallback& onProgress = {}) const;

    // Every name="value" pair of a header line (names of word characters with at most one inner
    // hyphen, case observed); a later pair of the same name wins.
    static QHash<QString, QString> parseAttributes(QStringView line);

    // A playlist body as text: in the charset its "Content-Type" names when Qt knows it (a body
    // invalid in that charset throws ParseException); otherwise UTF-8, or ISO-8859-1 when the
    // bytes are not valid UTF-8.
    static QString decodeBody(const QByteArray& body, const QByteArray& contentType);
};

}  // namespace zuvelo
