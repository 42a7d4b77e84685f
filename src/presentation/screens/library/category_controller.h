#pragma once

#include "presentation/state/channel_list_model.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class LibraryServices;

// The items of one category page. Country mode (a country code and a content type) shows the
// country's items of that type, 200 more each time the grid nears its end; named mode shows
// "Series", "Movies", "Live TV" or the items of the group of that name.
class CategoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString categoryName READ categoryName WRITE setCategoryName NOTIFY changed)
    Q_PROPERTY(QVariant countryCode READ countryCode WRITE setCountryCode NOTIFY changed)
    Q_PROPERTY(QVariant contentType READ contentType WRITE setContentType NOTIFY changed)
    Q_PROPERTY(zuvelo::ChannelListModel* items READ items CONSTANT)
    Q_PROPERTY(bool countryMode READ countryMode NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)

public:
    static constexpr int kStep = 200;

    explicit CategoryController(QObject* parent = nullptr);

    QString categoryName() const { return m_categoryName; }
    void setCategoryName(const QString& name);
    QVariant countryCode() const { return m_countryCode; }
    void setCountryCode(const QVariant& code);
    QVariant contentType() const { return m_contentType; }
    void setContentType(const QVariant& type);
    ChannelListModel* items() { return &m_items; }
    bool countryMode() const;
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }

    // The grid neared its end.
    Q_INVOKABLE void loadMore();
    // A series of the "Series" page opens its detail screen; a movie of "Movies" plays as a
    // movie; anything else goes to the player as it is.
    Q_INVOKABLE void open(int row);

signals:
    void changed();

private:
    void refresh();

    LibraryServices& m_services;
    QString m_categoryName;
    QVariant m_countryCode;
    QVariant m_contentType;
    ChannelListModel m_items;
    int m_currentPage = 0;
    bool m_hasMore = true;
    bool m_isLoadingMore = false;
};

}  // namespace zuvelo
