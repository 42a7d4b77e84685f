// Writes generation after generation into a store until it is killed. Each generation rewrites
// every item and the "generation" preference in one transaction, then reports it on stdout.
#include "platform/storage/box_store.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    zuvelo::BoxStore store(QString::fromLocal8Bit(argv[1]));
    zuvelo::Box items = store.box(QStringLiteral("items"));
    zuvelo::PreferencesStore prefs = store.preferences();
    const QString padding(2000, u'x');
    for (qint64 generation = 1;; ++generation) {
        store.transaction([&] {
            for (int i = 0; i < 50; ++i)
                items.put(QStringLiteral("item_%1").arg(i),
                          QJsonObject{{"gen", generation}, {"pad", padding}});
            prefs.set(QStringLiteral("generation"), generation);
        });
        std::printf("committed %lld\n", static_cast<long long>(generation));
        std::fflush(stdout);
    }
}
