#pragma once

#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"

#include <QString>
#include <atomic>
#include <functional>

// `quill --publish`: a project published by the transfer engine without a
// window and without a question. What a dialog would ask comes from the
// project, the configuration and the environment, or the run stops.

// The exit status (also in --help and the manual page).
enum TPublishExit {
    peOk = 0,
    peError = 1,       // anything else: no such project, refused destination, stopped
    peUsage = 2,       // the command line (handled before publishing starts)
    peConnection = 3,  // no connection to the server
    peLogin = 4,       // login refused, or no password to give
    peCertificate = 5, // the server's certificate was refused
    pePartial = 6,     // some files could not be sent or deleted
};

struct TPublishContext {
    TAppPaths Paths;
    QString Password;      // QUILL_FTP_PASSWORD
    QString ProxyPassword; // QUILL_FTP_PROXY_PASSWORD
    // The standard error output is a terminal: progress as a bar.
    bool Terminal = false;
    // Output lines: messages and progress, and the dry run's list.
    std::function<void(const QString&)> Error;
    std::function<void(const QString&)> Output;
    // Raw text for the progress bar (no line break of its own).
    std::function<void(const QString&)> Progress;
    // Set from outside (a signal) to stop between files; the upload running
    // then is aborted through the client.
    std::atomic<bool>* Stop = nullptr;
};

int PublishHeadless(const TPublishOptions& options, const TPublishContext& context);
