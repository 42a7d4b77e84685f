#pragma once

#include <QtGlobal>

namespace zuvelo {

// Which showing of a screen a continuation belongs to. A controller outlives its pages, so an
// answer that arrives after its page has gone (or was opened again) must change nothing.
class ScreenVisit {
public:
    quint64 begin() { return ++m_visit; }
    void end() { ++m_visit; }
    // Ends that showing only: a page that goes after its successor has come (a stack replaced
    // by the same page) leaves the successor's visit alone.
    void end(quint64 visit)
    {
        if (visit == m_visit)
            ++m_visit;
    }
    quint64 current() const { return m_visit; }
    bool still(quint64 visit) const { return visit == m_visit; }

private:
    quint64 m_visit = 0;
};

}  // namespace zuvelo
