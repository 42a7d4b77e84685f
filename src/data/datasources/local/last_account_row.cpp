/*
 * Keeps a single account row in the preferences as compact JSON, encrypted under a context built
 * from the key and the user id. keep() and forUser() must build that context alike, or a row
 * written by one cannot be opened by the other. Failures end in the log here, so callers see a
 * missing row at worst.
 */
#include "data/datasources/local/last_account_row.h"

#include "core/logging/log.h"
#include "platform/storage/value_cipher.h"

#include <QJsonDocument>

namespace zuvelo {

namespace {

// The user is bound into the ciphertext: another user's row does not open.
QString contextFor(const QString& userId)
{
    // User "u1" gives "last_account_row/u1"; a change to this format makes rows already kept
    // unreadable.
    return QString::fromLatin1(LastAccountRow::kKey) + u'/' + userId;
}

}  // namespace

LastAccountRow::LastAccountRow(PreferencesStore preferences, std::shared_ptr<const ValueCipher> cipher)
    : m_preferences(std::move(preferences)),
      m_cipher(std::move(cipher))
{}

void LastAccountRow::keep(const QString& userId, const QJsonObject& row)
{
    try {
        const QString json = QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
        // If encrypt throws, set is not reached and the former row stays.
        m_preferences.set(QString::fromLatin1(kKey), m_cipher->encrypt(json, contextFor(userId)));
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "⚠️ The account row could not be kept:" << e.what();
    }
}

std::optional<QJsonObject> LastAccountRow::forUser(const QString& userId) const
{
    try {
        const auto stored = m_preferences.get<QString>(QString::fromLatin1(kKey));
        if (!stored)
            return std::nullopt;
        const QJsonDocument row =
            QJsonDocument::fromJson(m_cipher->decrypt(*stored, contextFor(userId)).toUtf8());
        // Text that is not JSON does not throw in fromJson; it gives a null document, which ends
        // here too.
        if (!row.isObject())
            return std::nullopt;
        return row.object();
    } catch (const std::exception& e) {
        qCDebug(lcStorage).noquote() << "ℹ️ No kept account row for this user:" << e.what();
        return std::nullopt;
    }
}

void LastAccountRow::forget()
{
    try {
        m_preferences.remove(QString::fromLatin1(kKey));
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "⚠️ The kept account row could not be removed:" << e.what();
    }
}

}  // namespace zuvelo
