#pragma once

#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/CommandLine.h"
#include "projects/AppPrompts.h"
#include "shell/Quillfrm.h"

#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The real main window in the test's HOME with scripted answers, closed
// at the end without questions about its documents.
class TMainWindowTest : public TQuillTest {
protected:
    // The project "Web" (folder "web") as the only one, `projectExtra` added
    // to its file; `configExtra` goes into [Config] of the configuration and
    // `sections` after its [Projects].
    void WriteWebSetup(const QString& projectExtra = {}, const QString& configExtra = {},
                       const QString& sections = {}) {
        Web = QuillTest::MakeDir("web");
        const QString projects = QuillTest::MakeDir("Quill-Projects");
        QuillTest::WriteFile(
            "Quill-Projects/web.prj",
            (QString("[Project]\nName=Web\nPath=%1/\nEncoding=0\nUseBom=0\n").arg(Web) +
             projectExtra)
                .toUtf8());
        QuillTest::WriteFile(
            ".config/Brightfold/quill.ini",
            (QString("[Config]\nStdPath=%1/\nAutoSave=0\n").arg(QuillTest::Home()) + configExtra +
             QString("[Projects]\nCount=1\nActive=0\nName00=%1/web.prj\n").arg(projects) + sections)
                .toUtf8());
    }
    // Makes, starts and shows the window with `files` on its command line
    // (the configuration is named like the program; here the test program
    // runs). `beforeInit` runs between its creation and its start-up.
    void StartForm(const QStringList& files,
                   const std::function<void(THauptForm&)>& beforeInit = {}) {
        Form = std::make_unique<THauptForm>(TCommandLine::Parse(QStringList{"/ini:quill"} + files),
                                            Prompts);
        if (beforeInit) beforeInit(*Form);
        ASSERT_TRUE(Form->Init());
        Form->ShowWithStoredGeometry();
    }
    // StartForm, then the window is made the active one (for keys).
    void StartActive(const QStringList& files,
                     const std::function<void(THauptForm&)>& beforeInit = {}) {
        StartForm(files, beforeInit);
        if (HasFatalFailure()) return;
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    void CloseForm() {
        for (TMDIForm* d : Form->Documents())
            d->Buffer().SetModified(false);
        Form->close();
        Form.reset();
    }
    void TearDown() override {
        if (Form) CloseForm();
        TQuillTest::TearDown();
    }

    TScriptedProjectUi ProjectUi;
    TAppPromptContext Prompts{&QuillTest::Prompt(), &ProjectUi};
    QString Web;
    std::unique_ptr<THauptForm> Form;
};
