#include "cli/TerminalAnswerer.h"

#include "cli/Interrupt.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vx::cli {

void TerminalAnswerer::askOverwrite(const OverwriteQuestion& q, OverwriteReply reply) {
    switch (mode) {
    case OnExists::Replace:
        reply(OverwriteAnswer::Yes);
        return;
    case OnExists::Skip:
        reply(OverwriteAnswer::Skip);
        return;
    case OnExists::Abort:
        aborted = true;
        reply(OverwriteAnswer::Abort);
        return;
    case OnExists::Ask:
        break;
    }
    printer.pauseBar();
    const OverwriteAnswer a = prompt(q);
    if (a == OverwriteAnswer::Abort)
        aborted = true;
    reply(a);
}

std::optional<OverwriteAnswer> TerminalAnswerer::standingAnswer() const {
    switch (mode) {
    case OnExists::Replace:
        return OverwriteAnswer::Yes;
    case OnExists::Skip:
        return OverwriteAnswer::Skip;
    case OnExists::Abort: // it says so on the terminal when it happens
    case OnExists::Ask:
        break;
    }
    return std::nullopt;
}

OverwriteAnswer TerminalAnswerer::prompt(const OverwriteQuestion& q) {
    // The keys and the words a person may type for each answer.
    struct Choice {
        const char* key;
        const char* words;
        OverwriteAnswer answer;
    };
    static const Choice choices[] = {
        {"y", "yes", OverwriteAnswer::Yes},     {"a", "yes to all", OverwriteAnswer::YesAll},
        {"s", "skip", OverwriteAnswer::Skip},   {"k", "skip all", OverwriteAnswer::SkipAll},
        {"x", "abort", OverwriteAnswer::Abort},
    };
    QString message = q.message;
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    err << message << '\n';
    for (;;) {
        err << "[y] Yes  [a] Yes to All  [s] Skip  [k] Skip All  [x] Abort: ";
        err.flush();
        std::string line;
        if (!readLine(line)) {
            err << '\n';
            return OverwriteAnswer::Abort; // no one left to answer, or Ctrl-C
        }
        const QString answer = QString::fromStdString(line).trimmed().toLower();
        for (const Choice& c : choices) {
            if (answer == QLatin1String(c.key) || answer == QLatin1String(c.words))
                return c.answer;
        }
    }
}

bool TerminalAnswerer::readLine(std::string& line) {
    line.clear();
    for (;;) {
        if (interruptRequested())
            return false;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got <= 0)
            return !line.empty();
        if (c == '\n')
            return true;
        line.push_back(c);
    }
}

} // namespace vx::cli
