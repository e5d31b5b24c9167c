#include "cli/BatchCommand.h"
#include "cli/Resave.h"
#include "platform/imaging/Image.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

void printUsage(QTextStream& s) {
    s << "usage:\n"
      << vx::cli::batchUsage() << vx::cli::resaveUsage() << "  vellumix-batch --help | --version\n";
}

} // namespace

// A small dispatcher: each command lives in its own file and gets the remaining arguments.
int main(int argc, char* argv[]) {
    vx::imaging::startImaging(); // before any thread
    QCoreApplication app(argc, argv);
    // Developer traces stay off unless QT_LOGGING_RULES asks for them: the command line's
    // own messages are the ones users read.
    QLoggingCategory::setFilterRules(QStringLiteral("vellumix.*.debug=false"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);

    if (args.isEmpty()) {
        printUsage(err);
        return 2;
    }
    const QString& command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        printUsage(out);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        out << "vellumix-batch (Vellumix Pro) " << VELLUMIX_VERSION << "\n";
        return 0;
    }
    if (command == QLatin1String("--resave"))
        return vx::cli::runResave(args.mid(1), out, err);

    return vx::cli::runBatch(args, out, err);
}
