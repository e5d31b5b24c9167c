/*
 * Collects the first warning about a width, height or dimension that GLib or libvips logs on the
 * current thread into the innermost live SizeWarnings scope, while still passing every message on
 * to GLib's default handler. Construction installs the handler once per process for two log
 * domains and pushes the scope onto a thread-local chain. Destruction pops it and, if the outer
 * scope has seen nothing yet, hands its first warning outward. Scopes on a thread must end in
 * reverse order of creation, because the chain is restored from outer_.
 */
#include "platform/imaging/internal/SizeWarnings.h"

#include <glib.h>
#include <mutex>
#include <string_view>

namespace vx::imaging::detail {

namespace {

// The innermost scope on this thread; null when none is live, and then warnings are only logged.
thread_local SizeWarnings* tCurrent = nullptr;

// A case-sensitive substring test: a message containing "height" counts, and one that says only
// "size" does not.
bool aboutSize(std::string_view message) {
    for (std::string_view word : {"width", "height", "dimension"}) {
        if (message.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

struct SizeWarningSink {
    static void handle(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
        SizeWarnings* scope = tCurrent;
        // Only the first matching message is kept; later ones are still logged but never overwrite
        // it.
        if (scope && message && scope->first_.empty() && aboutSize(message))
            scope->first_ = message;
        // This handler replaces libvips' own, which keeps its warnings quiet when VIPS_WARNING
        // is set (vellumix-batch sets it so they do not interleave with its lines).
        const bool quietVips = domain && std::string_view(domain) == "VIPS" &&
                               (level & G_LOG_LEVEL_WARNING) && g_getenv("VIPS_WARNING");
        if (!quietVips)
            g_log_default_handler(domain, level, message, nullptr);
    }
};

SizeWarnings::SizeWarnings() : outer_(tCurrent) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
        for (const char* domain : {"GLib-GObject", "VIPS"})
            g_log_set_handler(domain, levels, SizeWarningSink::handle, nullptr);
    });
    tCurrent = this;
}

SizeWarnings::~SizeWarnings() {
    tCurrent = outer_;
    if (outer_ && outer_->first_.empty())
        outer_->first_ = first_;
}

} // namespace vx::imaging::detail
