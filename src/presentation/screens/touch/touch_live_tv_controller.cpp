/*
 * Turns the catalogue into the live tab's data: rebuild filters out the live items and counts
 * their groups, and applySelection narrows them to the chosen category. Both a new source and a
 * change within it lead to rebuild, while choosing a category only repeats the second step.
 * channelAt then serves single cards from the narrowed list.
 */
#include "presentation/screens/touch/touch_live_tv_controller.h"

#include "presentation/screens/touch/touch_services.h"

#include <QHash>

#include <algorithm>

namespace zuvelo {
namespace {

// Missing and empty groups share one name, used both for counting and for filtering, so choosing
// that category finds exactly the items counted under it.
QString groupOf(const Channel& channel)
{
    const QString group = channel.group().value_or(QString());
    return group.isEmpty() ? TouchLiveTVController::kUncategorized : group;
}

}  // namespace

TouchLiveTVController::TouchLiveTVController(QObject* parent)
    : QObject(parent),
      m_services(TouchServices::instance())
{
    const auto follow = [this] {
        // The same source can be set again later; the unique connection keeps one change from
        // triggering several rebuilds.
        if (TVCatalogueSource* source = m_services.source())
            connect(source, &TVCatalogueSource::changed, this, &TouchLiveTVController::rebuild,
                    Qt::UniqueConnection);
        rebuild();
    };
    connect(&m_services, &TouchServices::sourceChanged, this, follow);
    follow();
}

void TouchLiveTVController::rebuild()
{
    TVCatalogueSource* source = m_services.source();
    const QList<Channel> catalogue = source ? source->channels() : QList<Channel>();
    // Progress notifications hand the same list again: nothing to redo.
    if (catalogue.constData() == m_catalogue.constData() && catalogue.size() == m_catalogue.size() &&
        !catalogue.isEmpty())
        return;
    m_catalogue = catalogue;
    m_live.clear();
    QHash<QString, int> counts;
    QStringList names;
    for (const Channel& channel : catalogue) {
        // An item without a content type is skipped here as well.
        if (channel.contentType() != ContentType::live)
            continue;
        m_live.append(channel);
        const QString group = groupOf(channel);
        auto it = counts.find(group);
        if (it == counts.end()) {
            counts.insert(group, 1);
            names.append(group);
        } else {
            ++*it;
        }
    }
    // Plain character-code order: capitals before small letters.
    std::sort(names.begin(), names.end());
    m_categories.clear();
    for (const QString& name : names)
        m_categories.append(
            QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("count"), counts.value(name)}});
    applySelection();
    emit listsChanged();
}

void TouchLiveTVController::setSelectedCategory(const QString& name)
{
    if (name == m_selected)
        return;
    m_selected = name;
    applySelection();
    emit listsChanged();
}

void TouchLiveTVController::applySelection()
{
    // The selection survives a rebuild. If its category no longer exists, the shown list is simply
    // empty until another one is chosen.
    if (m_selected.isEmpty()) {
        m_shown = m_live;
        return;
    }
    m_shown.clear();
    for (const Channel& channel : std::as_const(m_live))
        if (groupOf(channel) == m_selected)
            m_shown.append(channel);
}

QVariantMap TouchLiveTVController::channelAt(int index) const
{
    // The index counts within the shown list, so the same number means another item after the
    // category changes.
    if (index < 0 || index >= m_shown.size())
        return {};
    return describeChannel(m_shown.at(index));
}

}  // namespace zuvelo
