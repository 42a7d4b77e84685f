#pragma once

#include <QFile>
#include <QHash>
#include <QString>

// The NAME=value lines of a development stack's settings file (`devstack status`, the
// provider's settings); missing file, no settings.
inline QHash<QString, QString> readStackSettings(const QString& path)
{
    QHash<QString, QString> settings;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && !line.startsWith('#'))
                settings.insert(QString::fromUtf8(line.left(equals)),
                                QString::fromUtf8(line.mid(equals + 1)));
        }
    }
    return settings;
}

// A test that starts the real root talks to the stack the settings name, as the app's build-time
// settings would point it there.
inline void pointTheAppAtTheStack(const QHash<QString, QString>& settings)
{
    qputenv("ZUVELO_BACKEND_URL", settings.value("BACKEND_URL").toUtf8());
    qputenv("ZUVELO_ANON_KEY", settings.value("ANON_KEY").toUtf8());
    qputenv("ZUVELO_API_URL", settings.value("API_URL").toUtf8());
}
