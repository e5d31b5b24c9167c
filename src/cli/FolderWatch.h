#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>

namespace vx::cli {

// Watches a folder (and, when asked, every folder below it, including ones made later) through
// inotify and hands out the photos that appear in it once they are complete: a file moved or
// renamed into the folder at once, a file written there once it has been closed after writing
// and has not changed for the settle time. Hidden files and folders (a leading ".") and files
// whose extension is not an accepted photo's are passed over. Files there before the watch
// began are not "appearing" and are left alone.
class FolderWatch {
public:
    using Clock = std::chrono::steady_clock;

    FolderWatch(QString folder, bool subfolders, std::chrono::milliseconds settle);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching. False with the reason when the folder cannot be watched.
    bool start(QString* error);

    // Sleeps until photos are complete or an interrupt arrives (Ctrl-C, SIGTERM). Returns the
    // complete photos in name order; empty after an interrupt, or when the folder itself went
    // away (gone() then says so).
    QStringList next();
    bool gone() const { return gone_; }

private:
    struct Pending {
        Clock::time_point due;
        qint64 size = -1;
        qint64 modified = -1;
    };

    void addTree(const QString& folder, bool filesAreComplete);
    void addWatch(const QString& folder);
    void readEvents();
    void written(const QString& path);
    void takeDue(Clock::time_point now);
    void offer(const QString& path);

    QString folder_;
    bool subfolders_;
    std::chrono::milliseconds settle_;
    int fd_ = -1;
    QHash<int, QString> folders_;              // watch descriptor -> folder
    QHash<QString, Pending> pending_;          // written, waiting to stay unchanged
    QHash<QString, Clock::time_point> linked_; // created without being opened (yet)
    QStringList ready_;
    bool gone_ = false;
};

} // namespace vx::cli
