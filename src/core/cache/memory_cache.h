#pragma once

#include "core/logging/log.h"
#include "core/utils/clock.h"

#include <QString>

#include <any>
#include <chrono>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zuvelo {

// A small LRU cache with an age limit. An entry expires a fixed time after its last put,
// however often it is read in between.
template <typename K, typename V> class MemoryCache {
public:
    static constexpr std::size_t kDefaultMaxSize = 1000;
    static constexpr std::chrono::hours kDefaultTtl{6};

    explicit MemoryCache(const Clock& clock = Clock::system(), std::size_t maxSize = kDefaultMaxSize,
                         std::chrono::system_clock::duration ttl = kDefaultTtl)
        : m_clock(&clock),
          m_maxSize(maxSize),
          m_ttl(ttl)
    {}

    std::size_t maxSize() const { return m_maxSize; }
    std::chrono::system_clock::duration ttl() const { return m_ttl; }

    void put(const K& key, V value)
    {
        remove(key);
        m_order.push_back(Entry{key, std::move(value), m_clock->now()});
        m_index.emplace(key, std::prev(m_order.end()));
        if (m_order.size() > m_maxSize) {
            // At most one eviction per put: the map never grows past the limit by more than one.
            const K evicted = m_order.front().key;
            remove(evicted);
            qCDebug(lcCache).noquote() << "📤 Memory cache evicted:" << describe(evicted);
        }
    }

    std::optional<V> get(const K& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        auto entry = it->second;
        if (m_clock->now() - entry->storedAt > m_ttl) {
            m_order.erase(entry);
            m_index.erase(it);
            return std::nullopt;
        }
        m_order.splice(m_order.end(), m_order, entry);  // now the most recently used
        return entry->value;
    }

    std::size_t length() const { return m_order.size(); }

private:
    struct Entry {
        K key;
        V value;
        Clock::TimePoint storedAt;
    };

    void remove(const K& key)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            m_order.erase(it->second);
            m_index.erase(it);
        }
    }

    static QString describe(const K& key)
    {
        if constexpr (std::is_convertible_v<K, QString>)
            return key;
        else
            return QStringLiteral("<key>");
    }

    const Clock* m_clock;
    std::size_t m_maxSize;
    std::chrono::system_clock::duration m_ttl;
    std::list<Entry> m_order;  // least recently used first
    std::unordered_map<K, typename std::list<Entry>::iterator> m_index;
};

// The process-wide caches.
struct AppMemoryCache {
    // Each user's loaded item list under "channels_<userId>", so reopening needs no disk read.
    static MemoryCache<QString, std::any>& channels();
};

}  // namespace zuvelo
