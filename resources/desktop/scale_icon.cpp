// Build-time tool: writes the application icon at the smaller hicolor sizes.
// Usage: zuvelo-scale-icon <source.png> <icons dir> <file name> <size>...
// Each size lands in <icons dir>/<size>x<size>/apps/<file name>.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <source.png> <icons dir> <file name> <size>...\n", argv[0]);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString iconsDir = QString::fromLocal8Bit(argv[2]);
    const QString fileName = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(iconsDir).arg(size);
        const QString path = dir + QLatin1Char('/') + fileName;
        // Premultiplied alpha so the transparent edge does not bleed dark fringes when averaged.
        const QImage scaled = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        if (!QDir().mkpath(dir) || !scaled.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
