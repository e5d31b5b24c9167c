#pragma once

#include <QLoggingCategory>

// Quiet failures of the batch (a page that was not written, a rename that failed) are logged
// here, so a developer can see why.
Q_DECLARE_LOGGING_CATEGORY(lcBatch)
