// Tells whether a screenshot shows a rendered page: not blank, not one flat colour.
// Usage: screenshot_check FILE [MIN_COLOURS]
#include <QGuiApplication>
#include <QImage>
#include <QSet>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_check FILE [MIN_COLOURS]\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const int minimum = argc > 2 ? std::atoi(argv[2]) : 16;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    std::printf("%s: %dx%d, %lld colours\n", argv[1], image.width(), image.height(), qlonglong(colours.size()));
    return colours.size() >= minimum ? 0 : 1;
}
