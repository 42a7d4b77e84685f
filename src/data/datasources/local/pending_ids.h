#pragma once

#include "data/datasources/local/local_storage.h"

#include <QString>
#include <QStringList>

namespace zuvelo {

// A signed-in user's ids of changes the hosted tables have not taken yet, kept in the
// preferences under a prefix and the user's id, so that they are sent again after a restart and
// only for the account that made them. Throws what the store throws.
class PendingIds {
public:
    PendingIds(LocalStorage& storage, QString prefix) : m_storage(storage), m_prefix(std::move(prefix)) {}

    QStringList of(const QString& userId) const
    {
        return m_storage.getSetting<QStringList>(key(userId)).value_or(QStringList());
    }

    void add(const QString& userId, const QString& id)
    {
        QStringList ids = of(userId);
        if (ids.contains(id))
            return;
        ids.append(id);
        m_storage.preferences().set(key(userId), ids);
    }

    void remove(const QString& userId, const QString& id)
    {
        QStringList ids = of(userId);
        if (ids.removeAll(id) > 0)
            m_storage.preferences().set(key(userId), ids);
    }

    void clear(const QString& userId) { m_storage.preferences().remove(key(userId)); }

private:
    QString key(const QString& userId) const { return m_prefix + userId; }

    LocalStorage& m_storage;
    QString m_prefix;
};

}  // namespace zuvelo
