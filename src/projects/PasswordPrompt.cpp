/*
 * Supplies the asker that cancels every question, and the check before connecting that asks for a
 * missing password. The wording depends on whether the login is for the proxy or for the server.
 */
#include "projects/PasswordPrompt.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"

namespace {

class TSilentAsker final : public TPasswordAsker {
public:
    TPasswordAnswer AskPassword(const QString&, const QString&, QString&) override {
        return paCancel;
    }
};

} // namespace

TPasswordAsker& NoPasswordAsker() {
    // One function-local instance, created on first use, is shared by all callers.
    static TSilentAsker silent;
    return silent;
}

bool AskMissingPassword(TLoginKind kind, const QString& host, int port, const QString& user,
                        QString& password, TPasswordAsker& asker) {
    if (!password.isEmpty()) return true;
    const QString format =
        kind == lkProxy
            ? Tr("The connection to proxy server:\r\n  %s:%u\r\nfor user: \"%s\" requires a "
                 "password!")
            : Tr("The connection to server:\r\n  %s:%u\r\nfor user: \"%s\" requires a password!");
    QString answer;
    // Only paOk goes on; paSkip abandons the command just like paCancel.
    if (asker.AskPassword(Tr("FTP connection"), FormatSafe(format, {host, port, user}), answer) !=
        paOk)
        return false;
    password = answer;
    return true;
}
