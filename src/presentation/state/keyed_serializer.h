#pragma once

#include "presentation/state/coroutine_queue.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace zuvelo {

// Runs asynchronous work one at a time per key, in the order it asked: a second save of the same
// item waits for the first, so the last call is the one that stays.
class KeyedSerializer : public QObject {
    Q_OBJECT

public:
    // Held while the work runs; releasing it hands the key to the next waiter.
    class Lease {
    public:
        Lease(KeyedSerializer* owner, QString key) : m_owner(owner), m_key(std::move(key)) {}
        Lease(Lease&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr)),
              m_key(std::move(other.m_key))
        {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease()
        {
            if (m_owner)
                m_owner->release(m_key);
        }

    private:
        QPointer<KeyedSerializer> m_owner;
        QString m_key;
    };

    using QObject::QObject;

    // Waits until nobody holds the key, then holds it.
    QCoro::Task<Lease> acquire(QString key);
    bool isBusy(const QString& key) const { return m_holders.contains(key); }

private:
    void release(const QString& key);

    // A key is held while it has an entry; the entry queues those waiting for it.
    QHash<QString, std::shared_ptr<CoroutineQueue>> m_holders;
};

}  // namespace zuvelo
