#pragma once

// The preview worker delivers on the thread that owns it, through the event loop: the tests run
// one and wait in it.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vx::preview::eventloop {

inline QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_preview";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until `done` holds (asked every 5 ms) or the timeout; returns `done`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Lets queued deliveries that should not come arrive, if they were going to.
inline void drain(int ms) {
    waitUntil([] { return false; }, ms);
}

} // namespace vx::preview::eventloop
