#pragma once

#include "core/batch/JobSettings.h"

#include <QString>
#include <QStringList>

namespace vx {

// The options of the [Counter], [Date] and [Time] tokens, as data and rules that the option
// windows only display. The values themselves are JobSettings members (rb1Digit ... rbCurrentTime).
namespace TokenOptions {

// The date format list, in list order ("dd.mm.yy" and "mm.dd.yy" still give four-digit years).
QStringList dateFormatEntries();

// Counter digits box: a non-empty text whose whole-number value is above 10 becomes "10", below
// 1 becomes "1"; an empty text is left alone.
QString clampSpecify(const QString& txtSpecify);
// Up and down buttons of the digits box: stop at "10" and "1".
QString specifyUp(const QString& txtSpecify);
QString specifyDown(const QString& txtSpecify);

// Up and down buttons of the counter start value: they wrap between "999999" and "0".
QString counterStartUp(const QString& txtCounterStart);
QString counterStartDown(const QString& txtCounterStart);

// What Cancel leaves in each window's options. The counter window changes nothing; the date
// window goes back to the current date in "mm-dd-yyyy"; the time window to the current time.
void cancelCounter(JobSettings& s);
void cancelDate(JobSettings& s);
void cancelTime(JobSettings& s);

} // namespace TokenOptions
} // namespace vx
