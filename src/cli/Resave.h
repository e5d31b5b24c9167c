#pragma once

#include <QStringList>
#include <QTextStream>

namespace vx::cli {

// vellumix-batch --resave IN.vlmx OUT.vlmx: loads IN exactly as the program opens a project
// and saves the job to OUT, so a user can check a hand-edited project.
// Exit codes: 0 saved; 2 IN could not be loaded completely (one line on err names the file
// and the first key that could not be applied, and nothing is written) or the arguments are
// wrong; 1 OUT could not be written.
int runResave(const QStringList& args, QTextStream& out, QTextStream& err);

// The --help lines of this command.
QString resaveUsage();

} // namespace vx::cli
