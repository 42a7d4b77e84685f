/*
 * Registers a sink with the logger for the object's lifetime and appends each line it receives to
 * a list. A mutex guards that list, and contains() and all() search or join the copy that lines()
 * takes.
 */
#pragma once

#include "core/logging/log.h"

#include <QMutex>
#include <QStringList>

// Collects the log lines written while it lives, as they would be printed (after redaction).
class LogCapture {
public:
    LogCapture()
    {
        m_id = zuvelo::logging::addSink([this](QtMsgType, const QString& line) {
            QMutexLocker lock(&m_mutex);
            m_lines << line;
        });
    }
    ~LogCapture() { zuvelo::logging::removeSink(m_id); }
    // The sink captures this object's address, and a copied id would be removed by two
    // destructors.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString& text) const { return !lines().filter(text).isEmpty(); }
    QString all() const { return lines().join(u'\n'); }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    int m_id = 0;
};
