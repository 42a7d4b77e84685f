/*
 * Turns one clip into numbered repetitions that a player can join end to end. The constructor
 * walks the packets once and records a patch for each timestamp and continuity counter, with its
 * byte offset and original value, and it also works out the clip's length in 90 kHz ticks.
 * `repetition` then copies the clip and rewrites just those fields, computed from the index alone,
 * so repetitions can be asked for in any order. Input that isn't whole transport packets gets no
 * patches and comes back as it was.
 */
#include "live_clip.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace zuvelo::devstack {
namespace {

constexpr qsizetype kPacket = 188;
constexpr quint8 kSync = 0x47;
constexpr qint64 kTimestampMask = (qint64(1) << 33) - 1;

quint8 byteAt(const QByteArray& data, qsizetype at)
{
    return quint8(data[at]);
}

// PTS and DTS: 33 bits spread over five bytes between marker bits.
qint64 readPesTimestamp(const QByteArray& d, qsizetype at)
{
    return (qint64(byteAt(d, at) & 0x0E) << 29) | (qint64(byteAt(d, at + 1)) << 22) |
           (qint64(byteAt(d, at + 2) & 0xFE) << 14) | (qint64(byteAt(d, at + 3)) << 7) |
           (qint64(byteAt(d, at + 4)) >> 1);
}

void writePesTimestamp(QByteArray& d, qsizetype at, qint64 value)
{
    // The high four bits hold the field's prefix, which differs between a PTS and a DTS, so they
    // are kept; the low bit of bytes 0, 2 and 4 is the marker and must stay 1.
    d[at] = char((byteAt(d, at) & 0xF0) | ((value >> 29) & 0x0E) | 1);
    d[at + 1] = char(value >> 22);
    d[at + 2] = char(((value >> 14) & 0xFE) | 1);
    d[at + 3] = char(value >> 7);
    d[at + 4] = char(((value << 1) & 0xFE) | 1);
}

// The PCR's 33-bit 90 kHz base; its 27 MHz extension stays as it is.
qint64 readPcrBase(const QByteArray& d, qsizetype at)
{
    return (qint64(byteAt(d, at)) << 25) | (qint64(byteAt(d, at + 1)) << 17) |
           (qint64(byteAt(d, at + 2)) << 9) | (qint64(byteAt(d, at + 3)) << 1) | (byteAt(d, at + 4) >> 7);
}

void writePcrBase(QByteArray& d, qsizetype at, qint64 base)
{
    d[at] = char(base >> 25);
    d[at + 1] = char(base >> 17);
    d[at + 2] = char(base >> 9);
    d[at + 3] = char(base >> 1);
    d[at + 4] = char(((base & 1) << 7) | (byteAt(d, at + 4) & 0x7F));
}

// Streams whose PES packets carry no optional header (padding, private 2, ECM, EMM, ...).
bool pesHasHeader(quint8 streamId)
{
    return streamId != 0xBC && streamId != 0xBE && streamId != 0xBF && streamId != 0xF0 && streamId != 0xF1 &&
           streamId != 0xF2 && streamId != 0xF8 && streamId != 0xFF;
}

// Collects the presentation times of one PID. They arrive in decoding order, so with B-frames they
// can step backwards; just the forward steps count towards the frame length. For 0, 10800, 3600,
// 7200 the smallest step is 3600 and the length is 10800 + 3600 = 14400.
struct Span {
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    qint64 frame = std::numeric_limits<qint64>::max();  // smallest step between timestamps
    qint64 previous = -1;

    void add(qint64 pts)
    {
        first = std::min(first, pts);
        last = std::max(last, pts);
        if (previous >= 0 && pts > previous)
            frame = std::min(frame, pts - previous);
        previous = pts;
    }
    qint64 length() const { return last - first + (frame == std::numeric_limits<qint64>::max() ? 0 : frame); }
};

}  // namespace

LiveClip::LiveClip(QByteArray clip) : m_clip(std::move(clip))
{
    // One packet without the sync byte makes the whole clip count as opaque bytes, which keeps the
    // default period.
    m_transport = !m_clip.isEmpty() && m_clip.size() % kPacket == 0;
    for (qsizetype at = 0; m_transport && at < m_clip.size(); at += kPacket)
        m_transport = byteAt(m_clip, at) == kSync;
    if (!m_transport)
        return;

    QHash<int, int> streams;  // PID -> index into m_packetsPerStream
    QHash<int, Span> spans;   // PID -> its presentation times
    for (qsizetype at = 0; at < m_clip.size(); at += kPacket) {
        const int pid = ((byteAt(m_clip, at + 1) & 0x1F) << 8) | byteAt(m_clip, at + 2);
        const bool unitStart = byteAt(m_clip, at + 1) & 0x40;
        const int control = (byteAt(m_clip, at + 3) >> 4) & 3;
        const bool hasAdaptation = control & 2;
        const bool hasPayload = control & 1;
        // The continuity counter advances just on packets with payload, so these alone are
        // numbered, separately for each PID.
        if (hasPayload) {
            auto stream = streams.find(pid);
            if (stream == streams.end()) {
                stream = streams.insert(pid, int(m_packetsPerStream.size()));
                m_packetsPerStream.append(0);
            }
            m_patches.append({Patch::Kind::Continuity, at + 3, *stream, m_packetsPerStream[*stream]++});
        }
        qsizetype payload = at + 4;
        if (hasAdaptation) {
            const int length = byteAt(m_clip, at + 4);
            // A PCR needs the flags byte and six more, hence at least 7. The length byte doesn't
            // count itself, so a length of 7 puts the payload at offset 12 of the packet.
            if (length >= 7 && (byteAt(m_clip, at + 5) & 0x10))
                m_patches.append({Patch::Kind::Pcr, at + 6, 0, readPcrBase(m_clip, at + 6)});
            payload += 1 + length;
        }
        const qsizetype end = at + kPacket;
        // The first 14 bytes are the PES header up to the end of the PTS. The 00 00 01 start code
        // tells PES data from table sections, which also set the unit start bit.
        if (!unitStart || !hasPayload || payload + 14 > end || byteAt(m_clip, payload) != 0 ||
            byteAt(m_clip, payload + 1) != 0 || byteAt(m_clip, payload + 2) != 1 ||
            !pesHasHeader(byteAt(m_clip, payload + 3)))
            continue;
        const int timestamps = byteAt(m_clip, payload + 7) >> 6;
        if (timestamps & 2) {
            const qint64 pts = readPesTimestamp(m_clip, payload + 9);
            m_patches.append({Patch::Kind::Pts, payload + 9, 0, pts});
            spans[pid].add(pts);
        }
        // A DTS has the same layout as a PTS, so it shares the patch kind, but it stays out of the
        // span, which measures presentation time.
        if (timestamps == 3 && payload + 19 <= end)
            m_patches.append({Patch::Kind::Pts, payload + 14, 0, readPesTimestamp(m_clip, payload + 14)});
    }
    // All streams move by the same period to stay in sync. A shorter one than the longest stream
    // would make that stream overlap its next repetition. A lone timestamp has length 0 and leaves
    // the default.
    qint64 longest = 0;
    for (const Span& span : std::as_const(spans))
        longest = std::max(longest, span.length());
    if (longest > 0)
        m_period = longest;
}

QByteArray LiveClip::repetition(qint64 index) const
{
    QByteArray out = m_clip;
    if (!m_transport)
        return out;
    // Timestamps wrap at 2^33, so reducing the index by that modulus changes no result and keeps
    // the product small.
    const qint64 shift = (index % (kTimestampMask + 1)) * m_period;
    for (const Patch& patch : m_patches) {
        switch (patch.kind) {
        case Patch::Kind::Pts:
            writePesTimestamp(out, patch.offset, (patch.value + shift) & kTimestampMask);
            break;
        case Patch::Kind::Pcr:
            writePcrBase(out, patch.offset, (patch.value + shift) & kTimestampMask);
            break;
        case Patch::Kind::Continuity: {
            // Sixteen repetitions advance a four-bit counter by a multiple of 16, so the index
            // modulo 16 is enough. With 10 packets in the PID, packet 4 of repetition 3 gets 34 &
            // 15 = 2.
            const qint64 count = (index % 16) * m_packetsPerStream[patch.stream] + patch.value;
            out[patch.offset] = char((byteAt(out, patch.offset) & 0xF0) | (count & 0x0F));
            break;
        }
        }
    }
    return out;
}

}  // namespace zuvelo::devstack
