#pragma once

#include <QString>
#include <QtGlobal>

namespace vx {

// Which file a path leads to, for deciding whether two paths are the same file: the device
// and inode when the file exists (so a symlinked folder, "..", a hard link or a doubled
// separator all lead to the one file), otherwise the canonical path it would get (its
// nearest existing folder resolved, the rest of the name as written; Linux names are
// case-sensitive).
class FileIdentity {
public:
    static FileIdentity of(const QString& path);

    // A text that is equal for two paths exactly when they are the same file (for hashing).
    const QString& key() const { return key_; }
    bool exists() const { return exists_; }

    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.key_ == b.key_;
    }

private:
    QString key_;
    bool exists_ = false;
};

// Whether the two paths lead to the same file (see FileIdentity).
bool sameFile(const QString& a, const QString& b);

} // namespace vx
