#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class LinkLauncher;

// The contact page's two channels to the maker: each opens in its app when one is installed,
// else on the web.
class ContactUsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString handle READ handle CONSTANT)

public:
    // The build's settings of the contact page.
    struct Links {
        QString handle;  // without the at sign
        QUrl telegramApp;
        QUrl telegramWeb;
        QUrl xApp;
        QUrl xWeb;
        static Links fromBuildSettings();
    };

    ContactUsController(LinkLauncher& launcher, Links links, QObject* parent = nullptr);
    static ContactUsController* create(QQmlEngine*, QJSEngine*);

    QString handle() const { return m_links.handle; }

    // Opens a channel: "telegram" or "x". The app link first when the device can open it, the
    // web link otherwise (or when the app refused); a failure reaches the page as launchFailed.
    Q_INVOKABLE void launch(const QString& channel);

signals:
    // A translation key and the channel's name (with the error's text for an error) for the
    // page's red message.
    void launchFailed(const QString& key, const QString& name, const QString& detail);

private:
    QCoro::Task<> launchUrl(QUrl webLink, QString name, QUrl appLink);

    LinkLauncher& m_launcher;
    Links m_links;
};

}  // namespace zuvelo
