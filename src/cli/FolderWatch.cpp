#include "cli/FolderWatch.h"

#include "cli/Interrupt.h"
#include "core/common/PhotoFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWatch, "vellumix.cli.watch")

namespace vx::cli {

namespace {

constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_CREATE |
                                        IN_OPEN | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;
// The longest sleep between looks at the interrupt flag, for a signal another thread took.
constexpr int kInterruptCheckMs = 500;

bool hidden(const QString& name) {
    return name.startsWith(u'.');
}

// What says a written file is still changing: its size and modification time.
std::pair<qint64, qint64> stamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {-1, -1};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace

FolderWatch::FolderWatch(QString folder, bool subfolders, std::chrono::milliseconds settle)
    : folder_(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), subfolders_(subfolders),
      settle_(settle) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::start(QString* error) {
    if (!QFileInfo(folder_).isDir()) {
        *error = QStringLiteral("%1 is not a folder").arg(folder_);
        return false;
    }
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        *error = QStringLiteral("cannot watch %1: %2")
                     .arg(folder_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    addWatch(folder_);
    if (folders_.isEmpty()) {
        *error = QStringLiteral("cannot watch %1: %2")
                     .arg(folder_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (subfolders_) {
        for (const QString& name :
             QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
            addTree(folder_ + u'/' + name, false);
        ready_.clear(); // what was there before the watch began did not appear
        pending_.clear();
    }
    return true;
}

void FolderWatch::addWatch(const QString& folder) {
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kFolderEvents);
    if (wd < 0) {
        qCWarning(lcWatch) << "cannot watch" << folder << std::strerror(errno);
        return;
    }
    folders_.insert(wd, folder);
}

// A folder that came into the tree: watched from now on, with what it already holds, which
// may have arrived before its watch (complete when it was moved in as a whole).
void FolderWatch::addTree(const QString& folder, bool filesAreComplete) {
    if (hidden(QFileInfo(folder).fileName()))
        return;
    addWatch(folder);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (filesAreComplete)
            offer(dir.filePath(name));
        else
            written(dir.filePath(name));
    }
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        addTree(dir.filePath(name), filesAreComplete);
}

void FolderWatch::offer(const QString& path) {
    pending_.remove(path);
    if (hidden(QFileInfo(path).fileName()) || !isSupportedPhoto(path))
        return;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > 0 && !ready_.contains(path))
        ready_.append(path);
}

void FolderWatch::written(const QString& path) {
    if (hidden(QFileInfo(path).fileName()) || !isSupportedPhoto(path))
        return;
    const auto [size, modified] = stamp(path);
    pending_.insert(path, {Clock::now() + settle_, size, modified});
}

void FolderWatch::readEvents() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0)
            return; // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                qCWarning(lcWatch) << "events were lost; photos that arrived meanwhile are missed";
                continue;
            }
            const QString folder = folders_.value(e->wd);
            if (e->mask & IN_IGNORED) {
                folders_.remove(e->wd);
                continue;
            }
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                if (folder == folder_)
                    gone_ = true;
                continue;
            }
            if (folder.isEmpty() || e->len == 0)
                continue;
            const QString path = folder + u'/' + QFile::decodeName(e->name);
            if (e->mask & IN_ISDIR) {
                if (subfolders_ && (e->mask & (IN_CREATE | IN_MOVED_TO)))
                    addTree(path, (e->mask & IN_MOVED_TO) != 0);
                continue;
            }
            if (e->mask & IN_MOVED_TO) {
                offer(path);
            } else if (e->mask & IN_CLOSE_WRITE) {
                written(path);
            } else if (e->mask & IN_CREATE) {
                // A file linked in whole (a hard link, or a temporary file given its name, as
                // Qt's copy does) shows nothing but its creation: taken if nobody opens it.
                if (!hidden(QFileInfo(path).fileName()) && isSupportedPhoto(path))
                    linked_.insert(path, Clock::now() + settle_);
            } else if (e->mask & (IN_OPEN | IN_MODIFY)) {
                linked_.remove(path);
                if ((e->mask & IN_MODIFY) && pending_.contains(path))
                    pending_[path].due = Clock::now() + settle_;
            } else if (e->mask & (IN_MOVED_FROM | IN_DELETE)) {
                pending_.remove(path);
                linked_.remove(path);
            }
        }
    }
}

void FolderWatch::takeDue(Clock::time_point now) {
    for (auto it = linked_.begin(); it != linked_.end();) {
        if (it.value() > now) {
            ++it;
            continue;
        }
        const QString path = it.key();
        it = linked_.erase(it);
        written(path); // complete once it stays unchanged
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        const auto [size, modified] = stamp(it.key());
        if (size != it->size || modified != it->modified) {
            // Changed without a close we saw (or still growing): wait another moment.
            it->size = size;
            it->modified = modified;
            it->due = now + settle_;
            ++it;
            continue;
        }
        const QString path = it.key();
        it = pending_.erase(it);
        offer(path);
    }
}

QStringList FolderWatch::next() {
    for (;;) {
        readEvents();
        takeDue(Clock::now());
        if (interruptRequested() || gone_)
            return {};
        if (!ready_.isEmpty()) {
            QStringList ready = std::exchange(ready_, {});
            std::sort(ready.begin(), ready.end());
            return ready;
        }
        // Sleeps until an event, the next photo's settle time, or a look at the interrupt flag
        // (a signal that reaches this thread ends the sleep at once).
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(kInterruptCheckMs);
        for (const Pending& p : pending_)
            due = std::min(due, p.due);
        for (const Clock::time_point& d : linked_)
            due = std::min(due, d);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(1, wait.count() + 1)));
    }
}

} // namespace vx::cli
