/*
 * Tests that choosing an interface language through Gettext changes the texts the program shows.
 * It covers widget trees walked by TranslateWindow, strings looked up in code with Tr and TrC,
 * status and certificate messages, and the names in the language list. Each test selects a
 * language with Gettext::SelectLanguage against the locale folder the fixture finds. The fixture
 * then selects an empty code, so the next test starts untranslated. The startup tests check how
 * the language code is chosen from the command line, the configuration file and the system locale,
 * and how it is stored.
 */
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "foundation/UiLocale.h"
#include "ftp/FtpTls.h"
#include "lang/LangUtils.h"
#include "lang/TranslateWindow.h"
#include "projects/FtpProxyDlg.h"
#include "publish/TransferStat.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

namespace {

class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        // The locale folder comes from the paths of a process started with no arguments, so the
        // tests read the same catalogues the program would find.
        LocaleDir = TAppPaths::ForThisProcess(TCommandLine::Parse({})).LocaleFolder();
    }
    void TearDown() override { Gettext::SelectLanguage(QString(), LocaleDir); }
    QString LocaleDir;
};

} // namespace

TEST_F(Translation, AWindowIsTranslatedWhenWalked) {
    QDialog dialog;
    dialog.setWindowTitle("Select color");
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("Project name:", &dialog);
    auto* button = new QPushButton("Cancel", &dialog);
    button->setToolTip("Close document");
    // This label has the same source text as the one that gets translated, so only the exclusion
    // can explain why it stays English.
    auto* skipped = new QLabel("Project name:", &dialog);
    TranslateWindow::Exclude(skipped);
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addWidget(skipped);
    QMenu menu("&Project", &dialog);
    QAction* close = menu.addAction("&Close");
    // Adding the action to the dialog puts it among the dialog's own actions as well as the
    // menu's.
    dialog.addAction(close);

    Gettext::SelectLanguage("de", LocaleDir);
    TranslateWindow::Translate(&dialog, DomainDefault);
    EXPECT_EQ(dialog.windowTitle(), "Farbe wählen");
    EXPECT_EQ(label->text(), "Projektname:");
    EXPECT_EQ(button->text(), "Abbrechen");
    EXPECT_EQ(button->toolTip(), "Dokument schließen");
    // The place of the accelerator ampersand comes from the catalogue entry, not from the source
    // text.
    EXPECT_EQ(close->text(), "S&chließen");
    EXPECT_EQ(skipped->text(), "Project name:"); // excluded
    // Walking again changes nothing: translated texts are no source texts.
    TranslateWindow::Translate(&dialog, DomainDefault);
    EXPECT_EQ(label->text(), "Projektname:");
}

// The main window is walked only where a catalogue can change a text.
TEST_F(Translation, ACatalogueIsOpenOnlyForATranslatedLanguage) {
    const struct {
        const char* Code;
        bool Open;
    } cases[] = {{"", false}, {"en", false}, {"fr", false}, {"de", true}, {"hu", true}};
    // An empty code, English and French open no catalogue in any of the four domains, while German
    // and Hungarian open all four.
    for (const auto& c : cases) {
        Gettext::SelectLanguage(c.Code, LocaleDir);
        for (const char* domain : {DomainDefault, DomainDialogs, DomainLanguages, DomainUnits})
            EXPECT_EQ(Gettext::HasCatalogue(domain), c.Open) << c.Code << " " << domain;
    }
}

TEST_F(Translation, SharedDialogsUseTheirDomainAndTextsInCodeFollow) {
    Gettext::SelectLanguage("hu", LocaleDir);
    EXPECT_EQ(Tr("Project name:"), QString::fromUtf8("Projektn\xC3\xA9v:"));
    EXPECT_EQ(TrC("menu", "&Insert"), QString::fromUtf8("&Besz\xC3\xBAr\xC3\xA1s"));
    Gettext::SelectLanguage("de", LocaleDir);
    // The proxy dialog is checked right after construction with no walk of its own, so its title
    // is translated as it is built and the language must already be selected.
    TFtpProxyDialog proxy;
    EXPECT_EQ(proxy.windowTitle(), "FTP-Proxyserver");
    // Languages without a catalogue show the English texts.
    Gettext::SelectLanguage("fr", LocaleDir);
    EXPECT_EQ(Tr("Project name:"), "Project name:");
}

TEST_F(Translation, StatusWindowAndCertificateQuestionSpeakTheUiLanguage) {
    Gettext::SelectLanguage("de", LocaleDir);
    EXPECT_EQ(TTransferStatus::ResultText(true, 0, 0, nullptr), "Vom Benutzer abgebrochen!");
    // A total of 3 * 1024 * 1024 bytes with 1536 * 1024 copied gives 3,0 MB and 1,5 MB: one
    // decimal place, with German's comma as the separator.
    EXPECT_EQ(TTransferStatus::ProgressText(3 * 1024 * 1024, 1536 * 1024),
              "1,5 MB von 3,0 MB kopiert");
    EXPECT_EQ(VerifyErrorText(X509_V_ERR_CERT_HAS_EXPIRED), "Das Zertifikat ist abgelaufen.");
    // German formatting gives day, month and year with two-digit day and month, followed by a
    // 24-hour time.
    EXPECT_EQ(Gettext::FormatDateTime(QDateTime(QDate(2027, 3, 5), QTime(14, 7))),
              "05.03.2027 14:07");
    Gettext::SelectLanguage("hu", LocaleDir);
    EXPECT_EQ(
        VerifyErrorText(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT),
        QString::fromUtf8("A tan\xC3\xBAs\xC3\xADtv\xC3\xA1ny \xC3\xB6nal\xC3\xA1\xC3\xADrt."));
    // Reasons without a text of ours keep OpenSSL's own.
    EXPECT_EQ(VerifyErrorText(X509_V_ERR_OUT_OF_MEM), "out of memory");
}

TEST_F(Translation, LanguageCodeAtStart) {
    const QString cfg = QuillTest::Home() + "/quill.cfg";
    // The option wins over the file and nothing is stored.
    QuillTest::WriteFile(cfg, "[Language]\nLangID=hu\n");
    // The option is written in upper case as DE and still comes back as the lower-case code de.
    EXPECT_EQ(LangUtils::StartupLanguageCode(TCommandLine::Parse({"/lang:DE"}), cfg), "de");
    EXPECT_EQ(LangUtils::StartupLanguageCode(TCommandLine::Parse({}), cfg), "hu");
    // Empty: the system default, mapped through the language table.
    QuillTest::WriteFile(cfg, "[Language]\nLangID=\n");
    // An empty stored code yields an empty result; mapping the system locale is left to
    // SystemLanguageCode.
    EXPECT_EQ(LangUtils::StartupLanguageCode(TCommandLine::Parse({}), cfg), "");
    struct Case {
        const char* Locale;
        const char* Code;
    } cases[] = {{"de_AT.UTF-8", "de"}, {"hu_HU", "hu"}, {"he_IL.UTF-8", "en"},
                 {"nb_NO", "no"},       {"en_GB", "en"}, {"C", "en"}};
    // Region and encoding suffixes are dropped (de_AT.UTF-8 gives de), nb_NO maps to no, and he_IL
    // and the C locale fall back to en.
    for (const Case& c : cases)
        EXPECT_EQ(LangUtils::SystemLanguageCode(c.Locale), c.Code) << c.Locale;
    // The stored code is read back with a default of "-", so a missing key would show up as a
    // mismatch.
    ASSERT_TRUE(LangUtils::StoreLanguageCode(cfg, "de"));
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(cfg).ReadString("Language", "LangID", "-"), "de");
}

TEST_F(Translation, LanguageListNamesAreTranslatedAndSorted) {
    TLanguageList list;
    list.Load();
    ASSERT_EQ(list.Entries().size(), 4); // "&System default" and the three active languages
    // The first entry is the system default and carries code 0.
    EXPECT_EQ(list.Entries()[0].Code, 0);
    EXPECT_EQ(list.GetLangCode(1), "en"); // English, German, Hungarian by name
    EXPECT_EQ(list.GetLangCode(2), "de");
    // PackCode puts the first letter in the low byte and the second in the next: 'd' is 0x64 and
    // 'e' is 0x65, giving 0x6564.
    EXPECT_EQ(LangUtils::PackCode("de"), 'd' | ('e' << 8));
    Gettext::SelectLanguage("de", LocaleDir);
    // Reloading the names in German re-sorts the entries after the first by their translated
    // names, so English moves from before German to after it.
    list.LoadLanguageNames("de");
    EXPECT_EQ(list.CurrentLanguage(), "Deutsch");
    QStringList names;
    for (const auto& e : list.Entries())
        names << e.Name;
    EXPECT_EQ(names.mid(1), (QStringList{"Deutsch", "Englisch", "Ungarisch"}));
}
