/*
 * Checks how a missing connection password is asked for, and the dialog that answers the question.
 * AskMissingPassword is driven through TFakeAsker, which records each title and prompt and returns
 * a scripted answer, so each test can see whether a question was asked and with what text. The
 * TPasswordDialog tests run Execute modally and act on the dialog from a zero-delay timer queued
 * just before Execute. That timer fires only once the dialog's own event loop is running.
 */
#include "projects/PasswordPrompt.h"
#include "projects/PwdDlg.h"

#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Records every title and prompt it is asked; the password argument is written only when Answer is
// paOk, so any other answer leaves the caller's variable untouched.
class TFakeAsker final : public TPasswordAsker {
public:
    TPasswordAnswer Answer = paOk;
    QString Typed;
    QStringList Titles;
    QStringList Prompts;
    TPasswordAnswer AskPassword(const QString& title, const QString& prompt,
                                QString& password) override {
        Titles << title;
        Prompts << prompt;
        if (Answer == paOk) password = Typed;
        return Answer;
    }
};

// Returns the first child button whose caption equals text exactly, or nullptr when none does.
QPushButton* ButtonWithText(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

TEST(PasswordPrompt, AsksOnlyForAMissingPasswordAndKeepsTheAnswer) {
    TFakeAsker asker;
    asker.Typed = "typed";
    QString password = "stored";
    // A non-empty stored password means no question at all: the asker is never called and the
    // variable keeps its value.
    EXPECT_TRUE(AskMissingPassword(lkServer, "ftp.example.org", 21, "web", password, asker));
    EXPECT_TRUE(asker.Titles.isEmpty());
    EXPECT_EQ(password, "stored");

    password.clear();
    // With the variable cleared, the asker is called once and its typed text replaces the empty
    // password; the prompt shows host and port joined by a colon, here 2121.
    EXPECT_TRUE(AskMissingPassword(lkServer, "ftp.example.org", 2121, "web", password, asker));
    EXPECT_EQ(password, "typed");
    ASSERT_EQ(asker.Titles, QStringList{"FTP connection"});
    EXPECT_EQ(asker.Prompts.at(0), "The connection to server:\r\n  ftp.example.org:2121\r\nfor "
                                   "user: \"web\" requires a password!");

    QString proxyPassword;
    // The proxy kind changes only the prompt's wording; the user name "p%s" appears literally, so
    // the prompt does not run the user name through printf-style formatting.
    EXPECT_TRUE(AskMissingPassword(lkProxy, "proxy.lan", 8021, "p%s", proxyPassword, asker));
    EXPECT_EQ(asker.Prompts.at(1), "The connection to proxy server:\r\n  proxy.lan:8021\r\nfor "
                                   "user: \"p%s\" requires a password!");
}

TEST(PasswordPrompt, AnythingButOkAbandonsTheConnection) {
    // Cancel and Skip both return false and leave the password empty.
    for (TPasswordAnswer answer : {paCancel, paSkip}) {
        TFakeAsker asker;
        asker.Answer = answer;
        QString password;
        EXPECT_FALSE(AskMissingPassword(lkServer, "h", 21, "u", password, asker));
        EXPECT_TRUE(password.isEmpty());
    }
    // Without an asker nobody can answer: the command is abandoned.
    QString password;
    EXPECT_FALSE(AskMissingPassword(lkProxy, "h", 21, "u", password, NoPasswordAsker()));
    EXPECT_TRUE(password.isEmpty());
}

TEST(PasswordDialog, OkStoresTypedTextAsWindows1252AndCancelKeepsTheVariable) {
    TPasswordDialog dialog;
    QString password = "old";
    // Runs inside the dialog's event loop once Execute has shown it; a fresh dialog hides the Skip
    // button and the group box and masks the entry.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(ButtonWithText(&dialog, "Skip")->isVisible());
        EXPECT_FALSE(dialog.findChild<QGroupBox*>()->isVisible());
        EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        dialog.PasswordEdit()->setText(
            QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xC5\x91")); // ő has no 1252 byte
        ButtonWithText(&dialog, "OK")->click();
    });
    EXPECT_EQ(dialog.Execute("FTP connection", "line one\r\nline two", password), paOk);
    // The stored text passes through Windows-1252: characters with a byte in that code page
    // survive, any other becomes '?'.
    EXPECT_EQ(password, QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC ?"));
    EXPECT_EQ(dialog.windowTitle(), "FTP connection");
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty())
        << "the typed text does not stay in the dialog";

    // New text is typed but Cancel is pressed, so the variable must still hold what the OK round
    // stored.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.PasswordEdit()->setText("ignored");
        ButtonWithText(&dialog, "Cancel")->click();
    });
    EXPECT_EQ(dialog.Execute("t", "p", password), paCancel);
    EXPECT_EQ(password, QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC ?"));
}

TEST(PasswordDialog, PasteReplacesTheEntryWithTheClipboard) {
    // Paste replaces the text already typed instead of appending to it, so only the clipboard
    // content reaches the password.
    QApplication::clipboard()->setText("from-clipboard");
    TPasswordDialog dialog;
    QString password;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.PasswordEdit()->setText("typed before");
        ButtonWithText(&dialog, "Paste from clipboard")->click();
        ButtonWithText(&dialog, "OK")->click();
    });
    ASSERT_EQ(dialog.Execute("t", "p", password), paOk);
    EXPECT_EQ(password, "from-clipboard");
}
