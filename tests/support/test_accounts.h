#pragma once

#include "domain/entities/user_account.h"

#include <QDateTime>

// An account row as the app reads it, for tests that only care about its status, age and
// credentials.
inline zuvelo::UserAccount testAccount(const char* status,
                                       QDateTime createdAt = QDateTime::currentDateTimeUtc(),
                                       bool withCredentials = false)
{
    zuvelo::UserAccount::Fields fields;
    fields.id = QStringLiteral("u1");
    fields.authId = fields.id;
    fields.email = QStringLiteral("a@b.c");
    fields.name = QStringLiteral("A");
    fields.status = QString::fromLatin1(status);
    fields.createdAt = createdAt;
    if (withCredentials) {
        zuvelo::UserCredentials::Fields credentials;
        credentials.m3uUrl = QStringLiteral("http://p.tv/get.php?username=u&password=p");
        fields.credentials = zuvelo::UserCredentials(credentials);
    }
    return zuvelo::UserAccount(fields);
}
