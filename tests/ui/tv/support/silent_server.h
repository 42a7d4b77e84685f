#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// An image host that takes each request and never answers it: an address whose picture stays
// on its way for as long as the test looks.
class SilentServer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url CONSTANT)

public:
    explicit SilentServer(QObject* parent = nullptr);

    QUrl url() const;

private:
    QTcpServer m_server;
};

}  // namespace zuvelo
