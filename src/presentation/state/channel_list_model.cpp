/*
 * Backs a QML list view with a list of catalogue items. A view asks for values by role, and data()
 * looks the item up at that moment, so nothing is cached per row. Changes are announced through
 * the reset, insert, remove and data-change calls of Qt's model API, and countChanged() follows
 * only when the number of rows differs.
 */
#include "presentation/state/channel_list_model.h"

namespace zuvelo {

namespace {

// An unset text becomes an invalid QVariant, which QML sees as undefined, so it stays distinct
// from an empty string.
QVariant optionalValue(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

}  // namespace

ChannelListModel::ChannelListModel(QObject* parent) : QAbstractListModel(parent) {}

int ChannelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const
{
    // checkIndex() also refuses a row past the end and an index of another model, so the at()
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Channel& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item.name();
    case IdRole:
        return item.id();
    case UrlRole:
        return item.url();
    case LogoRole:
        return optionalValue(item.logo());
    case GroupRole:
        return optionalValue(item.group());
    case CountryRole:
        return optionalValue(item.country());
    case ContentTypeRole: {
        const auto type = item.contentType();
        return type ? contentTypeName(*type) : QString();
    }
    case PosterUrlRole:
        return optionalValue(item.bestPosterUrl());
    case DescriptionRole:
        return optionalValue(item.description());
    case ReleaseYearRole:
        return optionalValue(item.releaseYear());
    case RatingRole:
        return optionalValue(item.rating());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {UrlRole, "url"},
        {LogoRole, "logo"},
        {GroupRole, "group"},
        {CountryRole, "country"},
        {ContentTypeRole, "contentType"},
        {PosterUrlRole, "posterUrl"},
        {DescriptionRole, "description"},
        {ReleaseYearRole, "releaseYear"},
        {RatingRole, "rating"},
    };
}

QVariantMap ChannelListModel::get(int row) const
{
    QVariantMap values;
    if (row < 0 || row >= count())
        return values;
    const QModelIndex at = index(row);
    const auto roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        values.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return values;
}

void ChannelListModel::setItems(QList<Channel> items)
{
    // Compared before the move, because the old size is lost afterwards. Swapping 200 items for
    // another 200 resets the view without countChanged().
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void ChannelListModel::append(const QList<Channel>& items)
{
    // An empty range would put the last row before the first. Otherwise, 50 items added to 200
    // announce rows 200 to 249.
    if (items.isEmpty())
        return;
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
    emit countChanged();
}

void ChannelListModel::removeId(const QString& id)
{
    const QByteArray key = id.toUtf8();
    bool removed = false;
    // Runs from the last row up, so a removal shifts only rows already checked.
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (m_items.at(row).idUtf8() != QUtf8StringView(key))
            continue;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        emit countChanged();
}

void ChannelListModel::replace(int row, const Channel& item)
{
    m_items[row] = item;
    // Without a role list, the signal makes views read all roles of the row again.
    emit dataChanged(index(row), index(row));
}

}  // namespace zuvelo
