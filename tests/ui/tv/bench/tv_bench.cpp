// Cost of one focus move in the live TV grid and of one category switch, at 20k and 200k
// channels: the figures should stay flat as the catalogue grows.
#include "fake_tv_catalogue.h"
#include "presentation/screens/tv/tv_services.h"
#include "presentation/state/catalogue_index.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_TVPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_ThemePlugin)

using namespace zuvelo;

class TVBench : public QObject {
    Q_OBJECT

private slots:
    void focusMove_data() { sizes(); }
    void focusMove()
    {
        QFETCH(int, count);
        openTab(count);
        bool right = true;
        QBENCHMARK
        {
            QTest::keyClick(m_view.get(), right ? Qt::Key_Right : Qt::Key_Left);
            right = !right;
            QMetaObject::invokeMethod(grid(), "forceLayout");
        }
    }

    void categorySwitch_data() { sizes(); }
    void categorySwitch()
    {
        QFETCH(int, count);
        openTab(count);
        int next = 1;
        QBENCHMARK
        {
            QMetaObject::invokeMethod(m_tab, "selectCategory", Q_ARG(QVariant, next));
            next = 1 - next;
            QMetaObject::invokeMethod(grid(), "forceLayout");
        }
    }

    // The one index built whenever the catalogue changes, the live TV tab's lists included (the
    // tab makes none of its own).
    void catalogueIndex_data() { sizes(); }
    void catalogueIndex()
    {
        QFETCH(int, count);
        m_catalogue.generate(count, {QStringLiteral("KE"), QStringLiteral("US, GB")});
        const QList<Channel> channels = m_catalogue.channels();
        QBENCHMARK
        {
            const CatalogueIndex index(channels, nullptr);
            QVERIFY(index.liveTV().liveChannels().size() == count);
        }
    }

    void cleanup()
    {
        m_view.reset();
        m_tab = nullptr;
    }

private:
    static void sizes()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("20k") << 20'000;
        QTest::newRow("200k") << 200'000;
    }

    QQuickItem* grid() const { return m_tab->property("grid").value<QQuickItem*>(); }

    // The tab over count generated channels, loaded, with focus on the first tile.
    void openTab(int count)
    {
        m_catalogue.generate(count, {QStringLiteral("KE"), QStringLiteral("US")});
        TVServices::instance().setSource(&m_catalogue);
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 720);
        m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/TV/LiveTVTabNew.qml")));
        QVERIFY2(m_view->rootObject(), "the tab did not load");
        m_tab = m_view->rootObject();
        m_tab->setProperty("shouldHaveFocus", true);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QVERIFY(QTest::qWaitFor([&] { return m_tab->property("browsing").toBool(); }, 10'000));
        QMetaObject::invokeMethod(m_tab, "focusCategories");
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QVERIFY(grid()->hasActiveFocus());
    }

    FakeTVCatalogue m_catalogue;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem* m_tab = nullptr;
};

QTEST_MAIN(TVBench)
#include "tv_bench.moc"
