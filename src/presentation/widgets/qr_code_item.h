#pragma once

#include "platform/qr/qr_code.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zuvelo {

// A QR code of `text`, black on white with its quiet zone, filling the item (square).
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int version READ version NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The QR version drawn, 0 when there is nothing to draw.
    int version() const { return m_matrix ? m_matrix->version : 0; }
    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    std::optional<QrMatrix> m_matrix;
};

}  // namespace zuvelo
