/*
 * Loads a JSON table for each supported language, flattens it to dotted keys and answers texts and
 * counted forms from memory; country names come from ICU. initialize() has to run first: it fills
 * the tables, takes up the saved language and installs the translator, through which tr() and
 * qsTr() reach the same tables as text(). A miss falls from the chosen language to the fallback
 * language and then to the key itself. setLanguage() switches between tables already loaded.
 */
#include "core/l10n/localization.h"

#include "core/qml/root_instance.h"

#include "core/logging/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace zuvelo {

// Bridges Qt's translation lookup to the owner's tables. It keeps only a reference, so it must not
// be used after the owner is gone.
class Localization::JsonTranslator final : public QTranslator {
public:
    explicit JsonTranslator(const Localization& owner) : m_owner(owner) {}
    // The base class would report itself empty, since no .qm file is loaded into it.
    bool isEmpty() const override { return false; }
    // C++ tr() texts live under "messages", keyed by their English source text (a count's text,
    // tr() with n, holds its plural forms there); anything else is taken as a key.
    QString translate(const char*, const char* sourceText, const char*, int n) const override
    {
        const QString source = QString::fromUtf8(sourceText);
        const QString key = QStringLiteral("messages.") + source;
        // Qt passes -1 when tr() is called without a count. A lookup that misses returns its own
        // key, so comparing with the key detects the miss.
        if (n >= 0) {
            if (const QString counted = m_owner.plural(key, n); counted != key)
                return counted;
        }
        if (const QString message = m_owner.text(key); message != key)
            return message;
        // An unknown source text comes back unchanged, so untranslated messages show their English
        // source.
        return m_owner.text(source);
    }

private:
    const Localization& m_owner;
};

namespace {

// Joins nested names with dots: {"a":{"b":"x"}} gives "a.b" = "x". Values that are neither objects
// nor strings are dropped.
void flatten(const QJsonObject& object, const QString& prefix, QHash<QString, QString>& out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it->isObject())
            flatten(it->toObject(), key, out);
        else if (it->isString())
            out.insert(key, it->toString());
    }
}

}  // namespace

Localization::Localization(QString translationsDir, Persistence persistence, QObject* parent)
    : QObject(parent),
      m_dir(std::move(translationsDir)),
      m_persistence(std::move(persistence)),
      m_translator(std::make_unique<JsonTranslator>(*this))
{}

Localization* Localization::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<Localization>::forQml();
}

Localization::~Localization()
{
    // The application holds a plain pointer to the translator, so it is removed before the member
    // is freed.
    QCoreApplication::removeTranslator(m_translator.get());
}

QStringList Localization::supportedLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("de"),
            QStringLiteral("it"), QStringLiteral("pt"), QStringLiteral("ar"), QStringLiteral("hi"),
            QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("ru")};
}

// Writes the error only on failure, so the caller must pass in an empty string to tell failure
// from an empty file object.
QHash<QString, QString> Localization::readFile(const QString& path, QString* error)
{
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return table;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        // Valid JSON such as an array sets no parse error, so it needs a text of its own.
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return table;
    }
    flatten(document.object(), {}, table);
    return table;
}

bool Localization::initialize()
{
    for (const QString& code : supportedLanguages()) {
        QString error;
        auto table = readFile(m_dir + u'/' + code + QStringLiteral(".json"), &error);
        if (!error.isEmpty())
            qCWarning(lcApp).noquote() << "⚠️ Translations for" << code << "unavailable:" << error;
        // A language whose file failed still gets an empty table, and its lookups then fall
        // through to the fallback language.
        m_tables.insert(code, std::move(table));
    }
    // Without fallback texts nothing is installed and the saved language is not read.
    if (m_tables.value(QString::fromLatin1(kFallbackLanguage)).isEmpty())
        return false;

    const QString saved = m_persistence.load ? m_persistence.load() : QString();
    // An empty or unsupported saved code leaves the current language as it was.
    if (supportedLanguages().contains(saved))
        m_language = saved;
    QCoreApplication::installTranslator(m_translator.get());
    applyLayoutDirection();
    qCDebug(lcApp).noquote() << "✅ Localization ready:" << m_language;
    return true;
}

bool Localization::setLanguage(const QString& code)
{
    if (!supportedLanguages().contains(code))
        return false;
    // Choosing the current language counts as success but saves nothing and emits no signal.
    if (code == m_language)
        return true;
    m_language = code;
    if (m_persistence.save)
        m_persistence.save(code);
    // Re-installing posts a LanguageChange event, on which QML engines re-evaluate qsTr().
    QCoreApplication::removeTranslator(m_translator.get());
    QCoreApplication::installTranslator(m_translator.get());
    applyLayoutDirection();
    emit languageChanged();
    return true;
}

// Does nothing when the application object is not a QGuiApplication, as in a console program.
void Localization::applyLayoutDirection() const
{
    // The application's direction is the one switch screens follow (the window's mirroring,
    // arrow keys along rows): Arabic reads from the right.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(QLocale(m_language).textDirection());
}

QString Localization::text(const QString& key) const
{
    return tr(key, m_language);
}

QString Localization::tr(const QString& key, const QString& language) const
{
    const QString& code = language.isEmpty() ? m_language : language;
    // An empty translation counts as missing, so a blank entry in a file falls through too.
    if (const auto value = m_tables.value(code).value(key); !value.isEmpty())
        return value;
    if (const auto value = m_tables.value(QString::fromLatin1(kFallbackLanguage)).value(key);
        !value.isEmpty())
        return value;
    return key;
}

// For Russian and n = 3 this tries "key.few", then "key.other", then the same two steps in the
// fallback language with its own category, and at last returns the bare key.
QString Localization::plural(const QString& key, int n, const QString& language) const
{
    // A language without the key answers in English, with English's own plural rule.
    const auto form = [&](const QString& code) {
        const auto table = m_tables.value(code);
        const QString exact = table.value(key + u'.' + pluralCategory(code, n));
        return exact.isEmpty() ? table.value(key + QStringLiteral(".other")) : exact;
    };
    QString text = form(language.isEmpty() ? m_language : language);
    if (text.isEmpty())
        text = form(QString::fromLatin1(kFallbackLanguage));
    if (text.isEmpty())
        return key;
    return text.replace(QStringLiteral("%n"), QString::number(n));
}

QString Localization::countryName(const QString& code, const QString& englishName,
                                  const QString& language) const
{
    const QString lang = language.isEmpty() ? m_language : language;
    // The caller's name serves for the fallback language and for codes that are not two letters
    // long.
    if (lang == QLatin1String(kFallbackLanguage) || code.size() != 2)
        return englishName;
    const QByteArray region = code.toUpper().toLatin1();
    icu::UnicodeString name;
    // The locale has a region but no language, as only the country's name is wanted. Upper case
    // also lets the comparison below recognise a code echoed back.
    icu::Locale(nullptr, region.constData())
        .getDisplayCountry(icu::Locale(lang.toLatin1().constData()), name);
    // ICU answers the code itself when its data has no name for it.
    const QString translated =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
    return translated.isEmpty() || translated == QLatin1String(region) ? englishName : translated;
}

QString Localization::pluralCategory(const QString& language, int n)
{
    // The sign is ignored: -1 takes the same form as 1.
    const int abs = n < 0 ? -n : n;
    if (language == u"ja" || language == u"ko" || language == u"zh")
        return QStringLiteral("other");
    if (language == u"fr" || language == u"hi")
        return QString::fromLatin1(abs <= 1 ? "one" : "other");
    if (language == u"ru") {
        const int mod10 = abs % 10, mod100 = abs % 100;
        // 1, 21 and 101 take "one", but 11 and 111 do not.
        if (mod10 == 1 && mod100 != 11)
            return QStringLiteral("one");
        // 2 to 4 and 22 to 24 take "few"; 12 to 14 are left for "many".
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    if (language == u"ar") {
        const int mod100 = abs % 100;
        if (abs == 0)
            return QStringLiteral("zero");
        if (abs == 1)
            return QStringLiteral("one");
        if (abs == 2)
            return QStringLiteral("two");
        // Only the last two digits count from here on: 103 is "few" and 111 is "many", while 100,
        // 101 and 102 fall to "other".
        if (mod100 >= 3 && mod100 <= 10)
            return QStringLiteral("few");
        if (mod100 >= 11)
            return QStringLiteral("many");
        return QStringLiteral("other");
    }
    // en, de, es, it, pt: one for exactly 1.
    return QString::fromLatin1(abs == 1 ? "one" : "other");
}

}  // namespace zuvelo
