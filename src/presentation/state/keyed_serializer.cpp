/*
 * Grants each key to one lease at a time; a lease's destructor calls release, which wakes the next
 * waiter.
 */
#include "presentation/state/keyed_serializer.h"

namespace zuvelo {

QCoro::Task<KeyedSerializer::Lease> KeyedSerializer::acquire(QString key)
{
    if (const auto it = m_holders.constFind(key); it != m_holders.cend()) {
        const std::shared_ptr<CoroutineQueue> waiting = it.value();
        co_await waiting->wait();  // the releasing holder hands the key over: it stays held
    } else {
        m_holders.insert(key, std::make_shared<CoroutineQueue>());
    }
    Lease lease(this, key);
    co_return lease;
}

void KeyedSerializer::release(const QString& key)
{
    const auto it = m_holders.find(key);
    if (it == m_holders.end())
        return;
    // The entry stays while the woken waiter is still scheduled, so a newcomer queues instead of
    // taking the key.
    if (!it.value()->resumeNext())
        m_holders.erase(it);
}

}  // namespace zuvelo
