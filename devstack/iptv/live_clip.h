#pragma once

#include <QByteArray>
#include <QList>

namespace zuvelo::devstack {

// A short MPEG-TS clip repeated as an endless live channel. Repetition k is the clip with its
// timestamps (PTS, DTS, PCR) moved on by k clip lengths and its continuity counters carried on
// from repetition k - 1, so the repetitions joined end to end are one seamless transport stream,
// as a player must see a live channel. Bytes that are not a transport stream repeat unchanged.
class LiveClip {
public:
    explicit LiveClip(QByteArray clip);

    // One repetition's length in 90 kHz ticks: the longest elementary stream's span plus its
    // last frame. A clip without timestamps counts as one second.
    qint64 period90k() const { return m_period; }
    qint64 size() const { return m_clip.size(); }
    bool isTransportStream() const { return m_transport; }

    // The clip as repetition `index`; repetition 0 is the clip with its continuity counters
    // numbered from 0.
    QByteArray repetition(qint64 index) const;

private:
    struct Patch {
        enum class Kind { Pts, Pcr, Continuity };
        Kind kind;
        qsizetype offset;  // where the field starts in the clip
        int stream = 0;    // continuity: index of the PID's running count
        qint64 value = 0;  // timestamp: the clip's value; continuity: the packet's number in its PID
    };

    QByteArray m_clip;
    bool m_transport = false;
    qint64 m_period = 90'000;
    QList<Patch> m_patches;
    QList<qint64> m_packetsPerStream;  // payload packets per PID, in order of first appearance
};

}  // namespace zuvelo::devstack
