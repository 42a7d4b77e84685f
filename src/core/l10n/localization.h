#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTranslator>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Translations from JSON files (one per language, nested objects flattened to dotted keys).
// QML writes Localization.tr("key", Localization.language): naming the language makes the
// binding depend on it, so a switch re-translates the open screen at once. C++ calls text().
// The translator stays installed for Qt's own texts.
// A key missing in the chosen language falls back to English, then to the key itself. QML sees
// the root's instance as the singleton Localization.
class Localization : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QStringList supportedLanguages READ supportedLanguages CONSTANT)

public:
    static constexpr auto kFallbackLanguage = "en";

    struct Persistence {
        std::function<QString()> load;  // the saved choice, or empty
        std::function<void(const QString&)> save;
    };

    // translationsDir holds "<code>.json" for each supported language.
    explicit Localization(QString translationsDir, Persistence persistence = {}, QObject* parent = nullptr);
    ~Localization() override;
    static Localization* create(QQmlEngine*, QJSEngine*);

    // Loads the files, restores the saved language (or English) and installs the translator.
    // Returns false when the English file, the one every fallback rests on, cannot be read.
    bool initialize();

    static QStringList supportedLanguages();
    QString language() const { return m_language; }
    // Unknown codes are refused (the current language stays).
    bool setLanguage(const QString& code);

    // The text for a key in the current language, with English and then the key as fallbacks.
    QString text(const QString& key) const;
    // The text for a key in the given language (the current one when empty).
    Q_INVOKABLE QString tr(const QString& key, const QString& language = {}) const;
    // A count's text: the key's plural form for n ("<key>.one", "<key>.few", ... falling back
    // to "<key>.other") with "%n" replaced by the number.
    Q_INVOKABLE QString plural(const QString& key, int n, const QString& language = {}) const;
    // A country's name in the given language (the current one when empty), for a two-letter
    // code; englishName in English and wherever the language has no name for the code.
    Q_INVOKABLE QString countryName(const QString& code, const QString& englishName,
                                    const QString& language = {}) const;
    // The CLDR plural category ("zero", "one", "two", "few", "many" or "other") of a whole number.
    static QString pluralCategory(const QString& language, int n);

    static QHash<QString, QString> readFile(const QString& path, QString* error = nullptr);

signals:
    void languageChanged();

private:
    class JsonTranslator;

    void applyLayoutDirection() const;

    QString m_dir;
    Persistence m_persistence;
    QHash<QString, QHash<QString, QString>> m_tables;  // language -> key -> text
    QString m_language = QString::fromLatin1(kFallbackLanguage);
    std::unique_ptr<JsonTranslator> m_translator;
};

}  // namespace zuvelo
