#pragma once

#include "foundation/CommandLine.h"

#include <QString>

// The texts of the command line: --help, --version and the message for a
// mistake (translated where they speak to the user).
namespace CommandLineHelp {

QString HelpText();
QString VersionText();
// "quill: " + what is wrong, and where to look.
QString ErrorText(const TCommandLine& commandLine);

} // namespace CommandLineHelp
