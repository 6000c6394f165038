#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Failures inside the FTP layer. They unwind the protocol code only; the
// client's operations turn them into a Boolean or a result code.
enum class TFtpErrorKind {
    Socket,      // the network failed (refused, reset, unreachable)
    Closed,      // the server closed the connection
    Timeout,     // no answer in time
    Stopped,     // the user stopped the operation
    Reply,       // a negative reply
    LoginFailed, // the login was refused or given up
    Certificate, // the server certificate was not accepted
    Tls,         // TLS could not be set up
    Other,
};

class EFtpError : public std::exception {
public:
    EFtpError(TFtpErrorKind kind, QString text, int replyCode = 0)
        : FKind(kind), FText(std::move(text)), FReplyCode(replyCode), FWhat(FText.toUtf8()) {}
    TFtpErrorKind Kind() const { return FKind; }
    const QString& Text() const { return FText; }
    int ReplyCode() const { return FReplyCode; }
    // Worth a reconnect and a second try.
    bool Retryable() const {
        return FKind == TFtpErrorKind::Socket || FKind == TFtpErrorKind::Closed ||
               FKind == TFtpErrorKind::Timeout;
    }
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    TFtpErrorKind FKind;
    QString FText;
    int FReplyCode;
    QByteArray FWhat;
};
