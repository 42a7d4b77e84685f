// Cost of one focus move in the live TV grid, of one category switch and of a catalogue notice,
// at 20k and 200k channels: the figures should stay flat as the catalogue grows.
#include "core/l10n/localization.h"
#include "core/qml/qml_jit.h"
#include "core/qml/root_instance.h"
#include "fake_tv_catalogue.h"
#include "presentation/screens/tv/home_tab_tv_controller.h"
#include "presentation/screens/tv/tv_services.h"
#include "presentation/state/catalogue_index.h"
#include "services/content_rotation_service.h"
#include "support/source_dir.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Zuvelo_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_TVPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_ThemePlugin)

using namespace zuvelo;

class TVBench : public QObject {
    Q_OBJECT

private slots:
    // The screens' texts, as the app provides them.
    void initTestCase()
    {
        m_l10n = std::make_unique<Localization>(test::sourcePath(QStringLiteral("resources/translations")));
        m_l10n->initialize();
        RootInstance<Localization>::set(m_l10n.get());
    }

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

    // Catalogue notices under the live grid: a progress step (the same list, left alone), and a
    // reload of the same channels as new records, which the grid refreshes in place (this one
    // includes the catalogue's own index, measured alone below).
    void liveNotice_data() { sizes(); }
    void liveNotice()
    {
        QFETCH(int, count);
        openTab(count);
        double progress = 0;
        QBENCHMARK
        {
            m_catalogue.setProgress(progress = 0.5 - progress);
            QMetaObject::invokeMethod(grid(), "forceLayout");
        }
    }

    void liveReload_data() { sizes(); }
    void liveReload()
    {
        QFETCH(int, count);
        openTab(count);
        QBENCHMARK
        {
            m_catalogue.generate(count, {QStringLiteral("KE"), QStringLiteral("US")});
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

    // The TV home's rows over the whole catalogue, as its worker thread computes them.
    void homeRotation_data() { sizes(); }
    void homeRotation()
    {
        QFETCH(int, count);
        m_catalogue.generateMixed(count / 2, count / 2);
        const QList<Channel> channels = m_catalogue.channels();
        QBENCHMARK
        {
            QVERIFY(ContentRotationService::rotate(channels, {}, {}).size() == 5);
        }
    }

    // The whole road from a new catalogue to the home's rows, and the part of it spent on the UI
    // thread (it should stay within a frame, 16 ms, at any size).
    void homeRows_data() { sizes(); }
    void homeRows()
    {
        QFETCH(int, count);
        m_catalogue.generateMixed(count / 2, count / 2);
        HomeTabTVController home(&m_catalogue, nullptr, nullptr);
        QElapsedTimer uiThread;
        qint64 longest = 0;
        QBENCHMARK
        {
            m_catalogue.generateMixed(count / 2, count / 2);  // a new list each time
            uiThread.start();
            home.load();
            qint64 spent = uiThread.elapsed();
            QVERIFY(QTest::qWaitFor([&] { return home.loaded() && !home.loading(); }, 10'000));
            longest = std::max(longest, spent);
        }
        qInfo("UI thread, longest step: %lld ms", longest);
    }

    // A focus move along a home row: the same cost whatever the catalogue's size.
    void homeRowFocusMove_data() { sizes(); }
    void homeRowFocusMove()
    {
        QFETCH(int, count);
        m_catalogue.generateMixed(count / 2, count / 2);
        openView(QStringLiteral("HomeTabTV.qml"));
        QVERIFY(QTest::qWaitFor([&] { return m_tab->property("showsContent").toBool(); }, 10'000));
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        bool right = true;
        QBENCHMARK
        {
            QTest::keyClick(m_view.get(), right ? Qt::Key_Right : Qt::Key_Left);
            right = !right;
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

    // A TV tab over the current catalogue, shown with focus.
    void openView(const QString& file)
    {
        TVServices::instance().setSource(&m_catalogue);
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 720);
        m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/TV/") + file));
        QVERIFY2(m_view->rootObject(), "the tab did not load");
        m_tab = m_view->rootObject();
        m_tab->setProperty("shouldHaveFocus", true);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The tab over count generated channels, loaded, with focus on the first tile.
    void openTab(int count)
    {
        m_catalogue.generate(count, {QStringLiteral("KE"), QStringLiteral("US")});
        openView(QStringLiteral("LiveTVTabNew.qml"));
        QVERIFY(QTest::qWaitFor([&] { return m_tab->property("browsing").toBool(); }, 10'000));
        QMetaObject::invokeMethod(m_tab, "focusCategories");
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QVERIFY(grid()->hasActiveFocus());
    }

    std::unique_ptr<Localization> m_l10n;
    FakeTVCatalogue m_catalogue;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem* m_tab = nullptr;
};

int main(int argc, char* argv[])
{
    zuvelo::disableQmlJit();  // measured as the app runs its scripts
    QGuiApplication app(argc, argv);
    TVBench bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "tv_bench.moc"
