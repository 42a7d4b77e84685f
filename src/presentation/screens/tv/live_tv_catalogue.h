#pragma once

#include "domain/entities/channel.h"

#include <QByteArrayView>
#include <QList>

namespace zuvelo {

// What the live TV screen derives from a catalogue, built in one pass (off the UI thread) so that
// choosing "All Channels" costs the same however large the catalogue is.
class LiveTVCatalogue {
public:
    LiveTVCatalogue() = default;
    explicit LiveTVCatalogue(const QList<Channel>& channels);

    qsizetype size() const { return m_all.size(); }
    // The grid's "All Channels": items whose address looks live or whose type is live.
    const QList<Channel>& liveChannels() const { return m_live; }
    // The count shown beside "All Channels" (a looser test than the grid's).
    int allChannelsCount() const { return m_allCount; }
    // Whether the first page of live items (by group name) is non-empty.
    bool hasLiveGroupItems() const { return m_hasLiveGroup; }
    // Whether any item passes the address fallback (live path, or no on-demand path).
    bool hasLiveAddressItems() const { return m_hasLiveAddress; }

    // Whether haystack contains needle, ASCII letters compared case-insensitively; the needle
    // must be lower case.
    static bool containsFolded(QUtf8StringView haystack, QByteArrayView lowerNeedle);

    // The tests on one item, exposed for their own checks.
    static bool isLiveForGrid(const Channel& channel);
    static bool countsAsAllChannels(const Channel& channel);
    static bool isLiveByGroup(const Channel& channel);
    static bool isLiveByAddress(const Channel& channel);

private:
    QList<Channel> m_all;
    QList<Channel> m_live;
    int m_allCount = 0;
    bool m_hasLiveGroup = false;
    bool m_hasLiveAddress = false;
};

}  // namespace zuvelo
