#pragma once

#include "common/UserPrompt.h"
#include "projects/PasswordPrompt.h"
#include "projects/ProjectUi.h"

// The prompt context of the main window: messages and file choices, plus the
// project dialogs and the password question. The program makes one with the
// widget implementations; tests make one with scripted answers. Parts left
// unset answer "Cancel".
class TAppPromptContext : public TPromptContext {
public:
    explicit TAppPromptContext(TUserPrompt* prompt = nullptr, TProjectUi* projects = nullptr,
                               TPasswordAsker* passwords = nullptr)
        : TPromptContext(prompt), FProjects(projects), FPasswords(passwords) {}

    TProjectUi& Projects() const { return FProjects ? *FProjects : NoProjectUi(); }
    TPasswordAsker& Passwords() const { return FPasswords ? *FPasswords : NoPasswordAsker(); }
    // The dialogs need the main window as their parent: they come after it.
    void SetProjects(TProjectUi* projects) { FProjects = projects; }
    void SetPasswords(TPasswordAsker* passwords) { FPasswords = passwords; }

private:
    TProjectUi* FProjects;
    TPasswordAsker* FPasswords;
};
