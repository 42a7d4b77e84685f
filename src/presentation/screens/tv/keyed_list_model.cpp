/*
 * Walks the rows through keyAt, so a lookup takes longer as the list grows.
 */
#include "presentation/screens/tv/keyed_list_model.h"

namespace zuvelo {

int KeyedListModel::indexOfKey(const QString& key) const
{
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (keyAt(i) == key)
            return i;
    return -1;
}

}  // namespace zuvelo
