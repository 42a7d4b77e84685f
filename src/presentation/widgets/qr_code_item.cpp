/*
 * Draws a QR code in the item's top-left square. Setting the text encodes it once and schedules a
 * repaint; painting only renders the stored matrix.
 */
#include "presentation/widgets/qr_code_item.h"

#include <QPainter>

namespace zuvelo {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);  // sharp module edges read best
}

void QrCodeItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = text.isEmpty() ? std::nullopt : encodeQrCode(text);
    emit textChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    // Takes the shorter edge: a 300 by 200 item gets a 200-pixel square.
    const int side = int(std::min(width(), height()));
    if (side <= 0)
        return;
    if (!m_matrix) {
        painter->fillRect(0, 0, side, side, Qt::white);
        return;
    }
    painter->drawImage(QPoint(0, 0), renderQrCode(*m_matrix, side));
}

}  // namespace zuvelo
