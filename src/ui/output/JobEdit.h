#pragma once

#include "core/batch/Job.h"

#include <functional>

namespace vx::ui {

// How a settings control edits the job: it runs one change rule of the core on the job's
// settings, marks the job modified when the rule says so, then lets the panel show the
// settings again (a rule may clamp, reset or fill other values).
class JobEdit {
public:
    JobEdit(Job& job, std::function<void()> show) : job_(job), show_(std::move(show)) {}

    template <typename Change> void operator()(Change&& change) {
        if (change(job_.settings))
            job_.ProjectModified = true;
        show_();
    }

    Job& job() const { return job_; }
    const JobSettings& settings() const { return job_.settings; }

private:
    Job& job_;
    std::function<void()> show_;
};

} // namespace vx::ui
