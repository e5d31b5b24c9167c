#pragma once

// A file that appears at its path only when complete: bytes go to a temporary file in the
// same folder, and commit() renames it over the target. Until then an existing file at the
// path is untouched; destroying an uncommitted AtomicFile removes the temporary file.

#include "platform/imaging/Result.h"

#include <cstddef>
#include <string>

namespace vx::imaging {

class AtomicFile {
public:
    // Creates the temporary file (named ".vx-XXXXXXXX.tmp") in the folder of targetPath.
    // Fails when the folder does not exist or cannot be written.
    static Result<AtomicFile> create(const std::string& targetPath);

    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(AtomicFile&&) noexcept;
    AtomicFile& operator=(AtomicFile&&) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open descriptor of the temporary file (owned by this object; -1 when closed).
    int descriptor() const { return fd_; }
    const std::string& tempPath() const { return tempPath_; }
    const std::string& targetPath() const { return targetPath_; }

    Status write(const void* data, std::size_t size);
    // Closes the temporary file and renames it to the target path.
    Status commit();
    // The same to another target in the same folder: for a file encoded before its name is
    // known (the temporary path may meanwhile have been replaced by a complete file).
    Status commitAs(const std::string& targetPath);
    // Closes and removes the temporary file (also done by the destructor).
    void discard();

    // While a Lend lives, create() on the same thread for the lent file's temporary path gives
    // a file that writes into the lent one (emptied first), and whose commit only closes it: a
    // file encoded before its name is known is written by the ordinary writers without a
    // second temporary file renamed over the first.
    class Lend {
    public:
        explicit Lend(const AtomicFile& file);
        ~Lend();
        Lend(const Lend&) = delete;
        Lend& operator=(const Lend&) = delete;

    private:
        const AtomicFile* previous_;
    };

private:
    int fd_ = -1;
    std::string tempPath_;
    std::string targetPath_;
    bool borrowed_ = false; // writes into a lent file: neither renamed nor removed here
};

} // namespace vx::imaging
