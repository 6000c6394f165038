#include "common/UserPrompt.h"

#include <QtDebug>

namespace {

class TSilentPrompt final : public TUserPrompt {
public:
    int Message(const TMessageRequest& request) override {
        qWarning("%s", qPrintable(request.Text));
        if (request.Buttons & mbCancel) return mbCancel;
        if (request.Buttons & mbNo) return mbNo;
        return mbOk;
    }
    QStringList ChooseFiles(TFileRequest&) override { return {}; }
};

TSilentPrompt g_silent;
TUserPrompt* g_prompt = &g_silent;

} // namespace

TUserPrompt& Prompt() {
    return *g_prompt;
}

TUserPrompt* SetPrompt(TUserPrompt* prompt) {
    TUserPrompt* previous = g_prompt == &g_silent ? nullptr : g_prompt;
    g_prompt = prompt ? prompt : &g_silent;
    return previous;
}
