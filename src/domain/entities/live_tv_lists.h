#pragma once

#include "domain/entities/channel.h"

#include <QByteArrayView>
#include <QList>
#include <QUtf8StringView>

namespace zuvelo {

// What the live TV tab shows of one catalogue: the grid's "All Channels", the count beside it and
// whether there is anything live at all. The catalogue index fills it in its one pass over the
// items (through a Builder), so choosing "All Channels" costs the same however large the
// catalogue is; once built it does not change, and a copy shares the list.
class LiveTVLists {
public:
    class Builder;

    // The grid's "All Channels": items whose address looks live or whose type is live.
    const QList<Channel>& liveChannels() const { return m_live; }
    // The count shown beside "All Channels" (a looser test than the grid's).
    int allChannelsCount() const { return m_allCount; }
    // Whether any item's group names no on-demand kind.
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
    QList<Channel> m_live;
    int m_allCount = 0;
    bool m_hasLiveGroup = false;
    bool m_hasLiveAddress = false;
};

// Takes the items of one catalogue one at a time, in catalogue order. While every item so far is
// live the grid's list is the catalogue itself (a shared handle, not a copy), so a live-only
// catalogue costs no list of its own. A catalogue that grows at its end goes on from where the
// builder of its first items stopped (continuedOn), so only the new items are looked at.
class LiveTVLists::Builder {
public:
    explicit Builder(QList<Channel> catalogue) : m_catalogue(std::move(catalogue)) {}
    // The catalogue's next item.
    void add(const Channel& channel);
    LiveTVLists build() &&;
    // The lists of the items added so far.
    LiveTVLists lists() const;
    // This builder's state over `grown`, a catalogue whose first items are the ones added so far.
    Builder continuedOn(QList<Channel> grown) const;

private:
    QList<Channel> m_catalogue;
    qsizetype m_added = 0;
    bool m_allLive = true;
    LiveTVLists m_lists;
};

}  // namespace zuvelo
