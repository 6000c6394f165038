#pragma once

#include "common/UserPrompt.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// Answers the program's questions from a script. Each expected message names
// a piece of its text and the button to press; each expected file request
// gives the files to choose (an empty list cancels). A question that nobody
// expected, or one whose text does not match, fails the current test.
class TScriptedPrompt final : public TUserPrompt {
public:
    void ExpectMessage(const QString& textContains, int answer);
    // A custom answer for messages (for example to look at the request).
    void ExpectMessage(std::function<int(const TMessageRequest&)> handler);
    void ExpectFiles(const QStringList& chosen);
    void ExpectFiles(std::function<QStringList(TFileRequest&)> handler);

    // Accept any message with this answer instead of failing (used by tests
    // that are not about the questions).
    void AnswerAllMessages(int answer) { FAnswerAll = answer; }

    const std::vector<TMessageRequest>& Messages() const { return FMessages; }
    const std::vector<TFileRequest>& FileRequests() const { return FFileRequests; }
    // Expectations not used up yet.
    int Pending() const { return static_cast<int>(FMessageScript.size() + FFileScript.size()); }
    void Reset();

    int Message(const TMessageRequest& request) override;
    QStringList ChooseFiles(TFileRequest& request) override;

private:
    std::deque<std::function<int(const TMessageRequest&)>> FMessageScript;
    std::deque<std::function<QStringList(TFileRequest&)>> FFileScript;
    std::vector<TMessageRequest> FMessages;
    std::vector<TFileRequest> FFileRequests;
    int FAnswerAll = 0;
};
