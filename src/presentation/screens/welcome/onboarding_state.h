#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// The answers of the onboarding questionnaire while it is open: four pages of choices in the
// order they were made (a choice taken back and made again moves to the end), and the record
// text stored at the end or on "Skip".
class OnboardingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY changed)
    Q_PROPERTY(QStringList languages READ languages NOTIFY changed)
    Q_PROPERTY(QStringList contentTypes READ contentTypes NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString region READ region NOTIFY changed)
    Q_PROPERTY(bool hdOnly READ hdOnly WRITE setHdOnly NOTIFY changed)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY changed)
    Q_PROPERTY(QStringList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(QStringList contentTypeOptions READ contentTypeOptions CONSTANT)
    Q_PROPERTY(QStringList genreOptions READ genreOptions CONSTANT)
    Q_PROPERTY(QStringList regionOptions READ regionOptions CONSTANT)

public:
    static constexpr int kPageCount = 5;

    using QObject::QObject;

    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    const QStringList& languages() const { return m_languages; }
    const QStringList& contentTypes() const { return m_contentTypes; }
    const QStringList& genres() const { return m_genres; }
    QString region() const { return m_region; }
    bool hdOnly() const { return m_hdOnly; }
    void setHdOnly(bool on);
    bool canProceed() const;

    static QStringList languageOptions();
    static QStringList contentTypeOptions();
    static QStringList genreOptions();
    static QStringList regionOptions();

    Q_INVOKABLE void toggleLanguage(const QString& option) { toggle(m_languages, option); }
    Q_INVOKABLE void toggleContentType(const QString& option) { toggle(m_contentTypes, option); }
    Q_INVOKABLE void toggleGenre(const QString& option) { toggle(m_genres, option); }
    // One region at most; choosing the chosen one clears it.
    Q_INVOKABLE void toggleRegion(const QString& option);

    // The stored text: compact JSON with the members in their fixed order.
    Q_INVOKABLE QString answersJson() const;
    // What "Skip" stores, whatever was answered.
    Q_INVOKABLE static QString skippedJson();

signals:
    void changed();

private:
    void toggle(QStringList& list, const QString& option);

    int m_page = 0;
    QStringList m_languages;
    QStringList m_contentTypes;
    QStringList m_genres;
    QString m_region;
    bool m_hdOnly = false;
};

}  // namespace zuvelo
