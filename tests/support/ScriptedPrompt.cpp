/*
 * Each Expect call appends a handler to a first-in, first-out queue. Each Message or ChooseFiles
 * call first records the request, then removes the front handler and runs it. With its queue
 * empty, a message gets the answer-all value if one is set, or else records a test failure. A file
 * request with its queue empty always fails and returns an empty list.
 */
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

void TScriptedPrompt::ExpectMessage(const QString& textContains, int answer) {
    FMessageScript.push_back([textContains, answer](const TMessageRequest& r) {
        // Either the text or the caption may contain the piece; a mismatch only records a failure,
        // and the scripted answer is still returned.
        EXPECT_TRUE(r.Text.contains(textContains) || r.Caption.contains(textContains))
            << "expected a message containing \"" << textContains.toStdString() << "\", got \""
            << r.Caption.toStdString() << "|" << r.Text.toStdString() << "\"";
        return answer;
    });
}

void TScriptedPrompt::ExpectMessage(std::function<int(const TMessageRequest&)> handler) {
    FMessageScript.push_back(std::move(handler));
}

void TScriptedPrompt::ExpectFiles(const QStringList& chosen) {
    FFileScript.push_back([chosen](TFileRequest&) { return chosen; });
}

void TScriptedPrompt::ExpectFiles(std::function<QStringList(TFileRequest&)> handler) {
    FFileScript.push_back(std::move(handler));
}

void TScriptedPrompt::Reset() {
    FMessageScript.clear();
    FFileScript.clear();
    FMessages.clear();
    FFileRequests.clear();
    FAnswerAll = 0;
}

int TScriptedPrompt::Message(const TMessageRequest& request) {
    FMessages.push_back(request);
    if (FMessageScript.empty()) {
        // Zero means answer-all is off; any other value answers every unscripted message without a
        // failure.
        if (FAnswerAll) return FAnswerAll;
        ADD_FAILURE() << "unexpected message: \"" << request.Caption.toStdString() << "|"
                      << request.Text.toStdString() << "\"";
        // After an unexpected message the most cautious button offered is chosen: Cancel before
        // No, otherwise Ok.
        if (request.Buttons & mbCancel) return mbCancel;
        if (request.Buttons & mbNo) return mbNo;
        return mbOk;
    }
    // The handler is taken off the queue before it runs, so a handler that raises another question
    // gets the next scripted entry.
    auto handler = std::move(FMessageScript.front());
    FMessageScript.pop_front();
    return handler(request);
}

QStringList TScriptedPrompt::ChooseFiles(TFileRequest& request) {
    FFileRequests.push_back(request);
    if (FFileScript.empty()) {
        ADD_FAILURE() << "unexpected file request: \"" << request.Title.toStdString() << "\"";
        return {};
    }
    auto handler = std::move(FFileScript.front());
    FFileScript.pop_front();
    return handler(request);
}
