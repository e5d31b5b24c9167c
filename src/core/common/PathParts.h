#pragma once

#include <QString>

namespace vx {

// Path splitting shared by the naming rules, the photo list and the window title.
// The separator is the platform's: "/" on Linux, both "/" and "\" on Windows.

// The text after the last separator; empty when the path holds no separator.
QString GetFileName(const QString& path);

// The text after the last separator; empty when the path is empty or holds no separator.
// (The photo list's name for it; the same rule as GetFileName.)
QString trackname(const QString& path);

// WhichPart 0: text after the last "." of FullPath (empty without a dot).
//           1: file name (after the last separator) up to its first "."; the whole name without one.
//           2: file name with extension; the whole path when there is no separator.
//           3: FullPath with every occurrence of part 2 removed.
//           anything else: empty.
QString FilePart(const QString& FullPath, int WhichPart);

// sFile up to and including its last separator; the whole of sFile without one.
QString GetOutputPath(const QString& sFile);

// The Format cell of the photo list: text after the last ".", trimmed, upper-cased; empty without a dot.
QString getPhotoType(const QString& strPhotoFile);

// The text after the last "." with surrounding blanks removed; empty without a dot.
QString getCustomExtension(const QString& strPhotoFile);

// Index of the last path separator in path, or -1.
qsizetype lastSeparator(const QString& path);

// True when c separates folders on this platform.
bool isPathSeparator(QChar c);

// The platform's preferred separator as text ("/" on Linux).
QString pathSeparator();

} // namespace vx
