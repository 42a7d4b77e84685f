#include "core/l10n/localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
              R"({"tagline":"Hello","menu":{"home":"Home","only_en":"English only"}})");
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
    const QString root = QStringLiteral(ZUVELO_SOURCE_DIR "/resources/translations/");
    const auto english = Localization::readFile(root + QStringLiteral("en.json"));
    ASSERT_FALSE(english.isEmpty());
    for (const QString& code : Localization::supportedLanguages()) {
        QString error;
        const auto table = Localization::readFile(root + code + QStringLiteral(".json"), &error);
        EXPECT_TRUE(error.isEmpty()) << code.toStdString() << ": " << error.toStdString();
        for (auto it = english.begin(); it != english.end(); ++it)
            EXPECT_FALSE(table.value(it.key()).isEmpty())
                << code.toStdString() << " lacks " << it.key().toStdString();
    }
}

}  // namespace
