#pragma once

#include "domain/entities/channel.h"
#include "presentation/screens/tv/home_rows_model.h"
#include "services/content_rotation_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

class TVCatalogueSource;

// The TV home's data: the hero items and the content rows, computed from the catalogue by the
// content rotation on a worker thread, once per catalogue (a new list of items recomputes them;
// notifications that leave the list alone do not). A later computation only adds rows and cards
// (HomeRowsModel), and changes the hero's items only while the banner does not hold the keys, so
// the user's focus stays on what it was on. Focus and keys stay in the QML.
class HomeTabTVController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(QVariantList heroItems READ heroItems NOTIFY heroChanged)
    // Set while the banner holds the keys: new hero items wait until it no longer does.
    Q_PROPERTY(bool heroHeld READ heroHeld WRITE setHeroHeld NOTIFY heroHeldChanged)
    Q_PROPERTY(zuvelo::HomeRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(int catalogueCount READ catalogueCount NOTIFY catalogueChanged)
    Q_PROPERTY(bool catalogueLoading READ catalogueLoading NOTIFY catalogueChanged)
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY catalogueChanged)
    Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY catalogueChanged)
    Q_PROPERTY(bool accountWithoutPlaylist READ accountWithoutPlaylist NOTIFY catalogueChanged)
    // Why the catalogue could not be loaded, for the empty home to say (credentials left out).
    Q_PROPERTY(QString loadError READ loadError NOTIFY catalogueChanged)

public:
    static constexpr int kHeroItems = 5;
    static constexpr int kFallbackSize = 15;

    // Reads the catalogue and the rotation of TVServices.
    explicit HomeTabTVController(QObject* parent = nullptr);
    HomeTabTVController(TVCatalogueSource* source, ContentRotationService* rotation, QObject* parent);
    ~HomeTabTVController() override;

    bool loading() const { return m_running; }
    bool loaded() const { return m_loaded; }
    QVariantList heroItems() const { return m_heroMaps; }
    bool heroHeld() const { return m_heroHeld; }
    void setHeroHeld(bool held);
    HomeRowsModel* rows() { return &m_rows; }
    int catalogueCount() const;
    bool catalogueLoading() const;
    double loadingProgress() const;
    QString loadingMessage() const;
    bool accountWithoutPlaylist() const;
    QString loadError() const;

    // Computes the sections unless they are being computed or match the current catalogue.
    Q_INVOKABLE void load();
    // Opens the player with the hero item at index: the item the hero shows, also when the
    // catalogue no longer holds it.
    Q_INVOKABLE void playHero(int index);
    Q_INVOKABLE void showHeroInfo(int index);
    // Opens the player with the row's item; nothing outside the rows.
    Q_INVOKABLE void openItem(int row, int index);
    // Reads the account again for a playlist assigned since (not awaited).
    Q_INVOKABLE void checkAgain();

    // Five sections from a shuffled copy of the items and the first movies and series, for when
    // the rotation raises.
    static QList<RotatedSection> buildFallbackContent(const QList<Channel>& items);
    // The section the hero shows (by name, in a set order), or none.
    static const RotatedSection* heroSource(const QList<RotatedSection>& sections);

signals:
    void stateChanged();
    // The hero and the first rows are there.
    void contentChanged();
    void heroChanged();
    void heroHeldChanged();
    void catalogueChanged();
    // "More Info" on a film or a live channel: the detail page (no path) and its properties.
    void detailsRequested(const QString& page, const QVariantMap& properties);

private:
    QCoro::Task<> compute(QList<Channel> items);
    void apply(const QList<Channel>& items, const QList<RotatedSection>& sections);
    void onSourceChanged();
    bool isCurrent(const QList<Channel>& items) const;

    QPointer<TVCatalogueSource> m_source;
    ContentRotationService* m_rotation;
    void setHero(QList<Channel> items);

    QList<Channel> m_heroChannels;
    QVariantList m_heroMaps;
    bool m_heroHeld = false;
    std::optional<QList<Channel>> m_pendingHero;
    HomeRowsModel m_rows;
    // The catalogue list the sections were computed from, by identity.
    const void* m_computedData = nullptr;
    qsizetype m_computedSize = -1;
    bool m_running = false;
    bool m_loaded = false;
    bool m_pending = false;  // the catalogue changed while computing
};

}  // namespace zuvelo
