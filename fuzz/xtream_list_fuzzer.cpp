// Feeds arbitrary bytes to the Xtream list decoder (with its text repair and the reading of numbers
// out of range) and checks what must hold whatever the input: it answers records or an XtreamError,
// never crashes, and every record it answers is one of the list's kind at the panel's address.
// Large replies are parsed in pieces: the pieces of the body, cut as if it were large, must parse
// exactly when the whole body does.
#include "data/services/common/json_array_pieces.h"
#include "data/services/xtream/xtream_list_decoder.h"
#include "fuzz_check.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zuvelo;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the list.
    const auto kind = XtreamListKind(data[0] % 3);
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const XtreamStreamBase base{"http://panel.test", "u", "p"};
    static const char* const kPrefixes[] = {"live_", "vod_", "xtream_series_"};
    // Whole-list outcome, compared below with that of the same body with its malformed UTF-8
    // replaced first: the decoder checks UTF-8 inside its parse and cleans only a failed body,
    // which must answer exactly what cleaning every body first answered.
    QList<ChannelFields> decoded;
    QString failure;
    try {
        const QList<Channel> channels = decodeXtreamList(kind, body, base);
        for (const Channel& channel : channels)
            decoded.append(channel.fields());
        for (const Channel& channel : channels) {
            check(channel.idUtf8().toString().startsWith(QLatin1StringView(kPrefixes[int(kind)])),
                  "ids carry the kind's prefix");
            check(channel.urlUtf8().toString().startsWith(QLatin1StringView("http://panel.test/")),
                  "urls point at the panel");
            check(channel.contentType() == contentTypeOf(kind), "records are of the list's kind");
        }
    } catch (const XtreamError& e) {
        check(e.kind() == XtreamError::Kind::decode || e.kind() == XtreamError::Kind::refused,
              "decoding fails only as decode or refused");
        failure = QString::fromUtf8(e.what());
    }
    QList<ChannelFields> cleanedFirst;
    QString cleanedFailure;
    try {
        for (const Channel& channel : decodeXtreamList(kind, replaceInvalidUtf8(body), base))
            cleanedFirst.append(channel.fields());
    } catch (const XtreamError& e) {
        cleanedFailure = QString::fromUtf8(e.what());
    }
    check(decoded == cleanedFirst && failure == cleanedFailure,
          "UTF-8 checked in the parse answers as UTF-8 replaced first");
    repairXtreamJson(body);

    const std::string_view text(body.constData(), std::size_t(body.size()));
    if (const auto cut = JsonArrayPieces::cut(text, 1 + data[0] / 3 % 8)) {
        static simdjson::dom::parser parser;
        simdjson::dom::element root;
        const bool whole = parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS;
        const simdjson::error_code pieces =
            JsonArrayPieces::parse(*cut, 0, [](std::size_t, simdjson::dom::element) {});
        check(whole == (pieces == simdjson::SUCCESS), "pieces parse exactly when the whole text does");
    }
    return 0;
}
