#pragma once

// Runs the built vellumix-batch as a user would, and collects what it printed.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vx::test {

struct Outcome {
    int exitCode = -1; // -1 when it crashed or did not end within two minutes
    QStringList lines; // standard output
    QString err;
};

// `input` is written to its standard input (then closed); `env` adds "NAME=value" entries to
// the environment it inherits.
inline Outcome runBatch(const QStringList& args, const QByteArray& input = {},
                        const QStringList& env = {}) {
    QProcess p;
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(VELLUMIX_BATCH_EXE, args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    Outcome o;
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

} // namespace vx::test
