// Tells whether a screenshot shows a rendered page: not blank, not one flat colour; optionally,
// that a colour covers enough of it (a red snack bar, say).
// Usage: screenshot_check FILE [MIN_COLOURS] [--colour RRGGBB MIN_PIXELS] [--differs OTHER MIN_PIXELS]
#include <QGuiApplication>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <cstdlib>

// Exit codes: 0 when every requested check passes, 1 when one fails or FILE cannot be read, 2 when
// FILE is missing from the command line.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_check FILE [MIN_COLOURS] [--colour RRGGBB MIN_PIXELS]\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // At least 16 distinct colours are needed unless a bare number replaces it. The pixel minimums
    // start at -1, which means the check was not asked for.
    int minimum = 16;
    QRgb wanted = 0;
    long wantedPixels = -1;
    QImage other;
    long differentPixels = -1;
    for (int i = 2; i < argc; ++i) {
        // Both values must follow the option, so argv is not read past its end; `i += 2` then
        // steps over them.
        if (QByteArray(argv[i]) == "--colour" && i + 2 < argc) {
            wanted = QRgb(std::strtoul(argv[i + 1], nullptr, 16));
            wantedPixels = std::atol(argv[i + 2]);
            i += 2;
        } else if (QByteArray(argv[i]) == "--differs" && i + 2 < argc) {
            other = QImage(QString::fromLocal8Bit(argv[i + 1]));
            differentPixels = std::atol(argv[i + 2]);
            i += 2;
        } else {
            minimum = std::atoi(argv[i]);
        }
    }
    QSet<QRgb> colours;
    long matching = 0;
    long differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only pixels with even x and y are sampled for the colour count, about a quarter:
            // 1280x720 gives 640x360 samples. The two pixel counts below look at every pixel.
            if (x % 2 == 0 && y % 2 == 0)
                colours.insert(pixel);
            // Each channel may be off by up to 11: a wanted red of 200 accepts 189 to 211. Alpha
            // is not compared.
            if (wantedPixels >= 0 && std::abs(qRed(pixel) - qRed(wanted)) < 12 &&
                std::abs(qGreen(pixel) - qGreen(wanted)) < 12 && std::abs(qBlue(pixel) - qBlue(wanted)) < 12)
                ++matching;
            // Sizes are compared first, so pixel() is not asked for a point outside the other
            // image. With different sizes every pixel counts as differing.
            if (differentPixels >= 0 && (other.size() != image.size() || other.pixel(x, y) != pixel))
                ++differing;
        }
    std::printf("%s: %dx%d, %lld colours", argv[1], image.width(), image.height(), qlonglong(colours.size()));
    if (wantedPixels >= 0)
        std::printf(", %ld pixels of %06x", matching, unsigned(wanted & 0xffffff));
    if (differentPixels >= 0)
        std::printf(", %ld pixels differ", differing);
    std::printf("\n");
    // A count of 0 is still >= -1, so a check that was not requested passes here.
    return colours.size() >= minimum && matching >= wantedPixels && differing >= differentPixels ? 0 : 1;
}
