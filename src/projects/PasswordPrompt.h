#pragma once

#include <QString>

// Asking the user for a password. The window program hands the windows that
// connect an asker that shows TPasswordDialog (through TAppPromptContext);
// tests hand their own.

enum TPasswordAnswer { paOk, paCancel, paSkip };

class TPasswordAsker {
public:
    virtual ~TPasswordAsker() = default;
    // Shows `prompt` ("\r\n" line breaks) under `title`; on paOk `password`
    // holds the typed text as the project keeps it (Windows-1252 characters).
    virtual TPasswordAnswer AskPassword(const QString& title, const QString& prompt,
                                        QString& password) = 0;
};

// An asker that answers every question "Cancel": nobody is there to answer.
TPasswordAsker& NoPasswordAsker();

enum TLoginKind { lkServer, lkProxy };

// Before connecting: when `password` is empty, asks for it under "FTP
// connection" naming host, port and user. Returns true when the connection
// may go on (a password was there, or the user answered OK, which stores the
// answer in `password`); anything else abandons the command. The answer is
// kept only in memory: the project is not marked as changed.
bool AskMissingPassword(TLoginKind kind, const QString& host, int port, const QString& user,
                        QString& password, TPasswordAsker& asker);
