/*
 * Turns text into a grid of QR modules, paints such a grid as an image, and reads QR codes back
 * out of a picture. Encoding and painting are separate steps joined by QrMatrix, so one grid can
 * be drawn at several sizes. Decoding stands apart and takes any image.
 */
#include "platform/qr/qr_code.h"

#include <QPainter>

// The reader answers UTF-8 text.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <memory>

namespace zuvelo {

std::optional<QrMatrix> encodeQrCode(const QString& text)
{
    // Capacity is counted in UTF-8 bytes, so accented text fills a code sooner than its length
    // suggests.
    const QByteArray utf8 = text.toUtf8();
    // Version 0: the smallest that holds the data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.version = code->version;
    matrix.modules.reserve(matrix.size * matrix.size);
    // Only the lowest bit of each byte holds the colour; the higher bits describe the module's
    // role and must be masked off.
    for (int i = 0; i < matrix.size * matrix.size; ++i)
        matrix.modules.append((code->data[i] & 1) != 0);
    return matrix;
}

QImage renderQrCode(const QrMatrix& matrix, int pixels)
{
    constexpr int kQuietZone = 4;
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int modules = matrix.size + 2 * kQuietZone;
    // Whole-number scaling keeps module edges sharp. A 21-module code spans 29 with its margins,
    // so 300 pixels give scale 10 and offset (300 - 210) / 2 = 45.
    const int scale = std::max(1, pixels / std::max(1, modules));
    const int offset = (pixels - scale * matrix.size) / 2;
    QPainter painter(&image);
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.dark(x, y))
                painter.fillRect(offset + x * scale, offset + y * scale, scale, scale, Qt::black);
    return image;
}

QStringList decodeQrCodes(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so gray must outlive the read. The row stride is passed because
    // QImage pads rows to four bytes: a width of 30 takes 32.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            texts << QString::fromStdString(result.text());
    return texts;
}

}  // namespace zuvelo
