#pragma once

#include "data/services/m3u/streamed_download.h"

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

#include <random>

namespace zuvelo::m3utest {

// A response body held in memory, handed out in the given pieces (cut positions).
class PiecesSource : public BodySource {
public:
    PiecesSource(QByteArray body, QList<qsizetype> cuts, int status)
        : m_body(std::move(body)),
          m_cuts(std::move(cuts)),
          m_status(status)
    {
        m_cuts << m_body.size();
    }
    QCoro::Task<int> head() override
    {
        const int status = m_status;
        co_return status;
    }
    std::optional<qint64> announcedLength() const override { return m_body.size(); }
    QCoro::Task<std::optional<QByteArray>> nextPiece() override
    {
        std::optional<QByteArray> piece;
        if (m_next < m_cuts.size()) {
            const qsizetype end = m_cuts[m_next++];
            piece = m_body.mid(m_received, end - m_received);
            m_received = end;
        }
        co_return piece;
    }
    qint64 bytesReceived() const override { return m_received; }

private:
    QByteArray m_body;
    QList<qsizetype> m_cuts;
    int m_status;
    qsizetype m_next = 0;
    qsizetype m_received = 0;
};

// "#EXTM3U" and `entries` entries of a header and a URL line each; with optionLineEvery > 0, every
// so many entries carry an option line between the two.
inline QByteArray regularPlaylist(int entries, int optionLineEvery = 0)
{
    QByteArray out = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "#EXTINF:-1 tvg-id=\"\" tvg-logo=\"http://img/" + n + ".png\" group-title=\"Group " +
               QByteArray::number(i % 7) + "\",Entry " + n + "\n";
        if (optionLineEvery > 0 && i % optionLineEvery == 0)
            out += "#EXTVLCOPT:http-user-agent=Player\n";
        out += "http://provider.test/movie/u/p/" + n + ".mp4\n";
    }
    return out;
}

// A playlist as untidy providers write it: blank lines, CRLF, option lines, headers without a
// URL, comments, lower-case markers and multi-byte names, in random places.
inline QByteArray irregularPlaylist(std::mt19937& rng, int entries)
{
    static const char* const kNames[] = {"News", "Café Olé", "中文台", "Sport 📺", "Film S01E02", "Ñandú"};
    auto chance = [&rng](int percent) { return std::uniform_int_distribution(0, 99)(rng) < percent; };
    QByteArray out = chance(90) ? "#EXTM3U\n" : "";
    for (int i = 0; i < entries; ++i) {
        const QByteArray eol = chance(20) ? "\r\n" : "\n";
        const QByteArray n = QByteArray::number(i);
        if (chance(5))
            out += "\n  \n";
        if (chance(3))
            out += "#EXTINF:-1,Orphan " + n + eol;  // takes the next entry's URL
        if (chance(2))
            out += "#extinf:-1,lower " + n + eol;
        out += "#EXTINF:-1 tvg-id=\"" + (chance(30) ? "id" + n : QByteArray()) + "\" group-title=\"G" +
               QByteArray::number(i % 5) + "\"," + kNames[i % 6] + " " + n + eol;
        if (chance(10))
            out += "#EXTVLCOPT:network-caching=1000" + eol;
        if (chance(2))
            continue;  // no URL: the next header's line is passed over, its URL taken
        out += "http://provider.test/" + n + ".ts" + eol;
    }
    if (chance(50))
        out.chop(1);  // no final line break
    return out;
}

}  // namespace zuvelo::m3utest
