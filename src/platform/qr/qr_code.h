#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvelo {

// The modules of a standard QR code (ISO/IEC 18004) of the text: the smallest version that holds
// it at error-correction level L, without the quiet zone. True means a dark module.
struct QrMatrix {
    int size = 0;  // modules per side
    int version = 0;
    QList<bool> modules;  // row by row
    bool dark(int x, int y) const { return modules.at(y * size + x); }
};

// None when the text does not fit in any QR code.
std::optional<QrMatrix> encodeQrCode(const QString& text);

// The matrix drawn black on white with a quiet zone of four modules, at `pixels` per side
// (each module a whole number of pixels, centred).
QImage renderQrCode(const QrMatrix& matrix, int pixels);

// The texts of the QR codes found anywhere in the picture, in the reader's order.
QStringList decodeQrCodes(const QImage& image);

}  // namespace zuvelo
