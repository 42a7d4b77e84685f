#include "core/l10n/localization.h"
#include "support/source_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using zuvelo::Localization;

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        write(dir.filePath(QStringLiteral("en.json")),
              R"({"tagline":"Hello","menu":{"home":"Home","only_en":"English only"},
                 "n":{"one":"%n channel","other":"%n channels"}})");
        write(dir.filePath(QStringLiteral("de.json")), R"({"tagline":"Hallo","menu":{"home":"Start"}})");
        write(dir.filePath(QStringLiteral("fr.json")), "{ broken");
    }

    Localization::Persistence memory()
    {
        return {[this] { return saved; }, [this](const QString& code) { saved = code; }};
    }

    QTemporaryDir dir;
    QString saved;
};

TEST_F(LocalizationTest, FallsBackToEnglishThenToTheKey)
{
    Localization l10n(dir.path(), memory());
    ASSERT_TRUE(l10n.initialize());
    ASSERT_TRUE(l10n.setLanguage(QStringLiteral("de")));
    EXPECT_EQ(l10n.text(QStringLiteral("menu.home")), QStringLiteral("Start"));
    EXPECT_EQ(l10n.text(QStringLiteral("menu.only_en")), QStringLiteral("English only"));
    EXPECT_EQ(l10n.text(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    // A language whose file is broken still answers through the fallback.
    ASSERT_TRUE(l10n.setLanguage(QStringLiteral("fr")));
    EXPECT_EQ(l10n.text(QStringLiteral("tagline")), QStringLiteral("Hello"));
}

TEST_F(LocalizationTest, SwitchAtRunTimeReachesQtTranslationAndIsRestoredNextStart)
{
    {
        Localization l10n(dir.path(), memory());
        ASSERT_TRUE(l10n.initialize());
        EXPECT_EQ(l10n.language(), QStringLiteral("en"));
        EXPECT_EQ(QCoreApplication::translate("Splash", "tagline"), QStringLiteral("Hello"));
        EXPECT_TRUE(l10n.setLanguage(QStringLiteral("de")));
        EXPECT_EQ(QCoreApplication::translate("Splash", "tagline"), QStringLiteral("Hallo"));
        EXPECT_FALSE(l10n.setLanguage(QStringLiteral("xx")));
        EXPECT_EQ(l10n.language(), QStringLiteral("de"));
    }
    EXPECT_EQ(saved, QStringLiteral("de"));
    Localization next(dir.path(), memory());
    ASSERT_TRUE(next.initialize());
    EXPECT_EQ(next.language(), QStringLiteral("de"));
}

TEST_F(LocalizationTest, MissingEnglishFileFailsInitialisation)
{
    QFile::remove(dir.filePath(QStringLiteral("en.json")));
    Localization l10n(dir.path());
    EXPECT_FALSE(l10n.initialize());
}

TEST(Translations, ShippedFilesCoverEveryLanguageAndEveryEnglishKey)
{
    const QString root = zuvelo::test::sourcePath(QStringLiteral("resources/translations/"));
    const auto english = Localization::readFile(root + QStringLiteral("en.json"));
    ASSERT_FALSE(english.isEmpty());
    for (const QString& code : Localization::supportedLanguages()) {
        QString error;
        const auto table = Localization::readFile(root + code + QStringLiteral(".json"), &error);
        EXPECT_TRUE(error.isEmpty()) << code.toStdString() << ": " << error.toStdString();
        for (auto it = english.begin(); it != english.end(); ++it) {
            // English's "one" form of a count stands for the language's own forms, of which
            // "other" is the one every language has.
            QString key = it.key();
            if (key.endsWith(QStringLiteral(".one")))
                key = key.chopped(4) + QStringLiteral(".other");
            EXPECT_FALSE(table.value(key).isEmpty()) << code.toStdString() << " lacks " << key.toStdString();
        }
        // Each form a count of 0..200 asks for in this language is there.
        for (auto it = english.begin(); it != english.end(); ++it) {
            if (!it.key().endsWith(QStringLiteral(".other")))
                continue;
            const QString base = it.key().chopped(6);
            for (int n = 0; n <= 200; ++n) {
                const QString form = base + u'.' + Localization::pluralCategory(code, n);
                EXPECT_FALSE(table.value(form).isEmpty())
                    << code.toStdString() << " lacks " << form.toStdString();
            }
        }
    }
}

TEST(Translations, TranslatedFilesAreNotCopiesOfTheEnglish)
{
    const QString root = zuvelo::test::sourcePath(QStringLiteral("resources/translations/"));
    const auto english = Localization::readFile(root + QStringLiteral("en.json"));
    for (const QString& code : Localization::supportedLanguages()) {
        if (code == u"en")
            continue;
        const auto table = Localization::readFile(root + code + QStringLiteral(".json"));
        qsizetype same = 0;
        for (auto it = english.begin(); it != english.end(); ++it)
            same += table.value(it.key()) == it.value();
        // Names and symbols may stay as they are; sentences may not.
        EXPECT_LT(same * 10, english.size()) << code.toStdString() << " repeats " << same << " English texts";
    }
}

// The TV home stacks rows of several of these sections, a failed computation's beside a later
// one's: two titles alike would read as one row shown twice.
TEST(Translations, HomeSectionTitlesDifferInEveryLanguage)
{
    const QString root = zuvelo::test::sourcePath(QStringLiteral("resources/translations/"));
    const QString prefix = QStringLiteral("home.sections.");
    for (const QString& code : Localization::supportedLanguages()) {
        const auto table = Localization::readFile(root + code + QStringLiteral(".json"));
        QHash<QString, QString> keyOfTitle;
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it.key().startsWith(prefix))
                continue;
            const QString other = keyOfTitle.value(it.value());
            EXPECT_TRUE(other.isEmpty())
                << code.toStdString() << ": " << other.toStdString() << " and " << it.key().toStdString()
                << " both read " << it.value().toStdString();
            keyOfTitle.insert(it.value(), it.key());
        }
    }
}

// Every key the screens ask for exists in English (and so, by the test above, everywhere).
TEST(Translations, EveryKeyTheScreensUseExists)
{
    const auto english =
        Localization::readFile(zuvelo::test::sourcePath(QStringLiteral("resources/translations/en.json")));
    const QRegularExpression call(QStringLiteral(R"(Localization\.(tr|plural)\(\s*"([^"]+)\")"));
    QDirIterator files(zuvelo::test::sourcePath(QStringLiteral("src")), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int calls = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (const auto& match : call.globalMatch(source)) {
            ++calls;
            const QString key = match.captured(1) == u"plural" ? match.captured(2) + QStringLiteral(".other")
                                                               : match.captured(2);
            EXPECT_TRUE(english.contains(key)) << file.fileName().toStdString() << ": " << key.toStdString();
        }
        EXPECT_FALSE(source.contains(QStringLiteral("qsTr("))) << file.fileName().toStdString();
    }
    EXPECT_GT(calls, 50);
}

// Every message the C++ side shows through tr() has its translations, and reaches the screen in
// the chosen language.
TEST(Translations, MessagesOfTheCodeAreTranslated)
{
    const QString root = zuvelo::test::sourcePath(QStringLiteral("resources/translations"));
    const auto english = Localization::readFile(root + QStringLiteral("/en.json"));
    // tr("text") and a count's tr("text", nullptr, n), the literal perhaps on the next line.
    const QRegularExpression call(QStringLiteral(R"re(\btr\(\s*"([^"]+)"(\)|, nullptr, ))re"));
    const QRegularExpression literalBreak(QStringLiteral(R"re("\s*\n\s*")re"));
    QDirIterator files(zuvelo::test::sourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int calls = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll()).replace(literalBreak, QString());
        for (const auto& match : call.globalMatch(source)) {
            ++calls;
            const QString key = QStringLiteral("messages.") + match.captured(1) +
                                (match.captured(2) == u")" ? QString() : QStringLiteral(".other"));
            EXPECT_TRUE(english.contains(key)) << file.fileName().toStdString() << ": " << key.toStdString();
        }
    }
    EXPECT_GT(calls, 40);

    Localization l10n(root);
    ASSERT_TRUE(l10n.initialize());
    ASSERT_TRUE(l10n.setLanguage(QStringLiteral("de")));
    EXPECT_EQ(QCoreApplication::translate("MpvEngine", "The stream could not be opened"),
              QStringLiteral("Der Stream konnte nicht geöffnet werden"));
    EXPECT_EQ(QCoreApplication::translate("Splash", "tagline"),
              QStringLiteral("Live-TV, Filme und Serien an einem Ort"));
    EXPECT_EQ(QCoreApplication::translate("MpvEngine", "not a message"), QStringLiteral("not a message"));

    // A count's text takes the language's plural form; a count without forms keeps the source.
    struct Count {
        const char* language;
        int n;
        const char* text;
    };
    const Count counts[] = {
        {"en", 1, "Loaded 1 item from cache"},
        {"en", 3, "Loaded 3 items from cache"},
        {"de", 1, "1 Eintrag aus dem Cache geladen"},
        {"ru", 3, "Из кэша загружено 3 элемента"},
        {"ru", 11, "Из кэша загружено 11 элементов"},
        {"ar", 2, "تم تحميل عنصرين من ذاكرة التخزين المؤقت"},
        {"ja", 1, "キャッシュから 1 件を読み込みました"},
    };
    for (const Count& c : counts) {
        ASSERT_TRUE(l10n.setLanguage(QString::fromLatin1(c.language)));
        EXPECT_EQ(QCoreApplication::translate("ChunkedLoad", "Loaded %n items from cache", nullptr, c.n),
                  QString::fromUtf8(c.text))
            << c.language << " " << c.n;
    }
    EXPECT_EQ(QCoreApplication::translate("ChunkedLoad", "Skipped %n", nullptr, 4),
              QStringLiteral("Skipped 4"));
}

TEST(Plurals, CategoryFollowsEachLanguagesRules)
{
    struct Case {
        const char* language;
        std::vector<std::pair<int, const char*>> counts;
    };
    const std::vector<Case> cases = {
        {"en", {{0, "other"}, {1, "one"}, {2, "other"}, {11, "other"}, {21, "other"}}},
        {"de", {{0, "other"}, {1, "one"}, {5, "other"}}},
        {"fr", {{0, "one"}, {1, "one"}, {2, "other"}, {100, "other"}}},
        {"hi", {{0, "one"}, {1, "one"}, {2, "other"}}},
        {"ru",
         {{0, "many"},
          {1, "one"},
          {2, "few"},
          {4, "few"},
          {5, "many"},
          {11, "many"},
          {12, "many"},
          {21, "one"},
          {22, "few"},
          {111, "many"},
          {112, "many"},
          {122, "few"}}},
        {"ar",
         {{0, "zero"},
          {1, "one"},
          {2, "two"},
          {3, "few"},
          {10, "few"},
          {11, "many"},
          {99, "many"},
          {100, "other"},
          {102, "other"},
          {103, "few"},
          {111, "many"}}},
        {"ja", {{0, "other"}, {1, "other"}, {2, "other"}}},
        {"ko", {{1, "other"}}},
        {"zh", {{1, "other"}}},
    };
    for (const auto& c : cases)
        for (const auto& [n, category] : c.counts)
            EXPECT_EQ(Localization::pluralCategory(QString::fromLatin1(c.language), n),
                      QString::fromLatin1(category))
                << c.language << " " << n;
}

TEST_F(LocalizationTest, PluralPicksTheFormAndFallsBackToOther)
{
    write(dir.filePath(QStringLiteral("ru.json")),
          R"({"n": {"one": "%n канал", "few": "%n канала", "many": "%n каналов", "other": "%n канала"}})");
    Localization l10n(dir.path(), memory());
    ASSERT_TRUE(l10n.initialize());
    EXPECT_EQ(l10n.plural(QStringLiteral("n"), 1), QStringLiteral("1 channel"));
    EXPECT_EQ(l10n.plural(QStringLiteral("n"), 3), QStringLiteral("3 channels"));
    const QString ru = QStringLiteral("ru");
    EXPECT_EQ(l10n.plural(QStringLiteral("n"), 21, ru), QStringLiteral("21 канал"));
    EXPECT_EQ(l10n.plural(QStringLiteral("n"), 3, ru), QStringLiteral("3 канала"));
    EXPECT_EQ(l10n.plural(QStringLiteral("n"), 11, ru), QStringLiteral("11 каналов"));
    // German has no forms of its own here: English's "other" form stands in.
    EXPECT_EQ(l10n.plural(QStringLiteral("n"), 1, QStringLiteral("de")), QStringLiteral("1 channel"));
}

TEST_F(LocalizationTest, CountryNamesFollowTheLanguage)
{
    Localization l10n(dir.path(), memory());
    ASSERT_TRUE(l10n.initialize());
    struct Case {
        const char* code;
        const char* english;
        const char* language;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"DE", "Germany", "en", QStringLiteral("Germany")},
        {"DE", "Germany", "de", QStringLiteral("Deutschland")},
        {"gb", "United Kingdom", "fr", QStringLiteral("Royaume-Uni")},
        {"EG", "Egypt", "ar", QStringLiteral("مصر")},
        {"FR", "France", "ja", QStringLiteral("フランス")},
        // A code the language's data does not know, and one that is not a country code at all.
        {"QQ", "QQ", "de", QStringLiteral("QQ")},
        {"ALL", "All", "de", QStringLiteral("All")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(l10n.countryName(QString::fromLatin1(c.code), QString::fromUtf8(c.english),
                                   QString::fromLatin1(c.language)),
                  c.expected)
            << c.code << " " << c.language;
    // Without a language the current one is used.
    ASSERT_TRUE(l10n.setLanguage(QStringLiteral("de")));
    EXPECT_EQ(l10n.countryName(QStringLiteral("IT"), QStringLiteral("Italy")), QStringLiteral("Italien"));
}

}  // namespace
