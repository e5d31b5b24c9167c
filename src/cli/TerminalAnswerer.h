#pragma once

#include "cli/LinePrinter.h"
#include "core/batch/BatchObserver.h"

#include <QTextStream>
#include <string>

namespace vx::cli {

// --on-exists: what the run does when the project prompts before replacing files.
enum class OnExists { Ask, Replace, Skip, Abort };

// Answers the overwrite question from the --on-exists choice, or asks on the terminal.
class TerminalAnswerer : public OverwriteAnswerer {
public:
    TerminalAnswerer(OnExists mode, QTextStream& err, LinePrinter& printer)
        : mode(mode), err(err), printer(printer) {}

    bool aborted = false;

    void askOverwrite(const OverwriteQuestion& q, OverwriteReply reply) override;
    std::optional<OverwriteAnswer> standingAnswer() const override;

private:
    OverwriteAnswer prompt(const OverwriteQuestion& q);
    // One line of standard input; false at its end or when Ctrl-C was pressed meanwhile.
    static bool readLine(std::string& line);

    OnExists mode;
    QTextStream& err;
    LinePrinter& printer;
};

} // namespace vx::cli
