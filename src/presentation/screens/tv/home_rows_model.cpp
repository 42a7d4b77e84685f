/*
 * Holds the home's rows and grows them as new sections arrive. In merge, a section is matched to a
 * row by its exact title, then either becomes a new row with its own PosterGridModel or tops up
 * the existing one. The index-based getters answer with an empty value outside the rows.
 */
#include "presentation/screens/tv/home_rows_model.h"

#include <algorithm>

namespace zuvelo {
namespace {

QString titleKey(const QString& title)
{
    return QStringLiteral("home.sections.") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

}  // namespace

int HomeRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant HomeRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case TitleRole:
        return row.title;
    case TitleKeyRole:
        return titleKey(row.title);
    case ItemsRole:
        return QVariant::fromValue(row.items);
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeRowsModel::roleNames() const
{
    return {{TitleRole, "rowTitle"}, {TitleKeyRole, "rowTitleKey"}, {ItemsRole, "rowItems"}};
}

QString HomeRowsModel::titleAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].title : QString();
}

PosterGridModel* HomeRowsModel::itemsAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].items : nullptr;
}

std::optional<Channel> HomeRowsModel::channelAt(int row, int index) const
{
    const PosterGridModel* items = itemsAt(row);
    if (!items || index < 0 || index >= items->count())
        return std::nullopt;
    return items->channels()[index];
}

void HomeRowsModel::merge(const QList<RotatedSection>& sections)
{
    for (const RotatedSection& section : sections) {
        if (section.items.isEmpty())
            continue;
        const auto shown = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                        [&](const Row& row) { return row.title == section.title; });
        if (shown == m_rows.cend()) {
            // The card model is filled before its row is announced, so a view that reads the new
            // row at once finds its cards. As a child of this model it is deleted with it.
            auto* items = new PosterGridModel(QLatin1StringView("/t/p/w342"), this);
            items->setChannels(section.items);
            beginInsertRows({}, count(), count());
            m_rows.append({section.title, items});
            endInsertRows();
            emit countChanged();
            continue;
        }
        // Up to the section's length, the items it names that the row lacks, after the row's own.
        QList<Channel> items = shown->items->channels();
        // The section's length caps the row: with 10 cards shown and a section of 15 items, 8 of
        // them new, only the first 5 new ones are added. A row already that long gains nothing.
        // Checking against the growing list also keeps an item repeated in the section from being
        // added twice.
        for (const Channel& item : section.items) {
            if (items.size() >= section.items.size())
                break;
            if (!items.contains(item))
                items.append(item);
        }
        shown->items->setChannels(std::move(items));
    }
}

}  // namespace zuvelo
