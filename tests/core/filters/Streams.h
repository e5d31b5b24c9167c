#pragma once

// Lets failure messages stream Qt texts: EXPECT_EQ(a, b) << someQString.

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}
QT_END_NAMESPACE
