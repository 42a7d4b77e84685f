#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace zuvelo {

// A list model whose owner hands it whole new lists (a catalogue notice recomputes a grid), kept
// in place wherever it can be so that a view keeps its items, its focus and its scroll position:
// a shown list that only grew gets its new rows inserted at the end, one with the same items in
// the same order only refreshes them, and the very same list changes nothing. Any other list resets
// the model; when a catalogue notice brought it, between aboutToBeReplaced and replaced, so that
// a view finds its focused item again by its key (PlaceKeeper). A list the user chose (another
// category, a search) starts afresh.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // What brought a new list: the user's own choice, or a change of the catalogue under them.
    enum class Cause { choice, notice };

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    virtual int count() const = 0;
    // The identity of the item at index; empty outside the list.
    Q_INVOKABLE virtual QString keyAt(int index) const = 0;
    // The index of the first item with this key; -1 when none has it.
    Q_INVOKABLE virtual int indexOfKey(const QString& key) const;

signals:
    void countChanged();
    // Around a reset: the items may have moved.
    void aboutToBeReplaced();
    void replaced();

protected:
    using QAbstractListModel::QAbstractListModel;

    // Puts next in place of shown, telling views as little as the change needs. Items compare
    // equal by their identity.
    template <typename T> void replaceList(QList<T>& shown, QList<T> next, Cause cause);
};

template <typename T> void KeyedListModel::replaceList(QList<T>& shown, QList<T> next, Cause cause)
{
    const qsizetype before = shown.size();
    if (next.size() == before && std::as_const(next).constData() == std::as_const(shown).constData())
        return;
    qsizetype kept = 0;
    while (kept < before && kept < next.size() && shown.at(kept) == next.at(kept))
        ++kept;
    if (kept == before && before > 0) {
        if (next.size() > before) {
            beginInsertRows({}, int(before), int(next.size() - 1));
            shown = std::move(next);
            endInsertRows();
            emit countChanged();
        } else {
            shown = std::move(next);
        }
        // The same items may come as new records (a reloaded catalogue): their tiles re-read them.
        emit dataChanged(index(0), index(int(before) - 1));
        return;
    }
    if (cause == Cause::notice)
        emit aboutToBeReplaced();
    beginResetModel();
    shown = std::move(next);
    endResetModel();
    if (shown.size() != before)
        emit countChanged();
    if (cause == Cause::notice)
        emit replaced();
}

}  // namespace zuvelo
