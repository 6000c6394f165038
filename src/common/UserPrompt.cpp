/*
 * Keeps one prompt context in use through a global pointer that TUse guards set and restore in
 * nesting order; with no context, or a context without a prompt, a silent prompt answers.
 */
#include "common/UserPrompt.h"

#include <QtDebug>

namespace {

class TSilentPrompt final : public TUserPrompt {
public:
    // Logs the text, then answers Cancel if offered, else No if offered, else OK.
    int Message(const TMessageRequest& request) override {
        qWarning("%s", qPrintable(request.Text));
        if (request.Buttons & mbCancel) return mbCancel;
        if (request.Buttons & mbNo) return mbNo;
        return mbOk;
    }
    QStringList ChooseFiles(TFileRequest&) override { return {}; }
};

TSilentPrompt g_silent;
TPromptContext g_silentContext;
TPromptContext* g_current = nullptr;

} // namespace

TPromptContext::TPromptContext(TUserPrompt* prompt) : FPrompt(prompt) {}

TUserPrompt& TPromptContext::Prompt() const {
    return FPrompt ? *FPrompt : g_silent;
}

TPromptContext& TPromptContext::Current() {
    return g_current ? *g_current : g_silentContext;
}

TPromptContext::TUse::TUse(TPromptContext& context) : FPrevious(g_current) {
    g_current = &context;
}

TPromptContext::TUse::~TUse() {
    g_current = FPrevious;
}

TUserPrompt& Prompt() {
    return TPromptContext::Current().Prompt();
}
