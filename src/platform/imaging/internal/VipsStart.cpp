#include "platform/imaging/internal/VipsStart.h"

#include <atomic>
#include <dlfcn.h>
#include <gmodule.h>
#include <mutex>
#include <string>
#include <vips/vips.h>

namespace vx::imaging::detail {

namespace {

// The folder libvips would load its modules from while they wait; empty once they are loaded
// or when they never waited. Set under the start's once flag, then guarded by the mutex.
std::string gDeferredModules;
std::atomic<bool> gModulesWaiting{false};
std::mutex gModulesMutex;

// Where the modules of this libvips live: next to the library itself, as the distribution
// installs them ("vips-modules-8.14" beside libvips.so.42).
std::string modulesFolderBesideLibvips() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&vips_init), &info) == 0 || !info.dli_fname)
        return {};
    const std::string library = info.dli_fname;
    const auto slash = library.rfind('/');
    if (slash == std::string::npos)
        return {};
    return library.substr(0, slash) + "/vips-modules-" + std::to_string(vips_version(0)) + "." +
           std::to_string(vips_version(1));
}

// One type of each module: any of them registered means libvips loaded its modules.
bool anyModuleTypeRegistered() {
    static const char* const types[] = {
        "VipsForeignLoadHeif",   "VipsForeignLoadJxl",       "VipsForeignLoadPdf",
        "VipsForeignLoadMagick", "VipsForeignLoadOpenslide",
    };
    for (const char* name : types) {
        if (g_type_from_name(name) != 0)
            return true;
    }
    return false;
}

// libvips takes its library folder from the prefix it guesses once and keeps; the modules
// folder is found from it. Guessing it once with a prefix under which nothing can exist (a
// device, not a folder) leaves the modules out of the start; the prefix itself (VIPSHOME, or
// guessed again when libvips starts) still gives its messages' translations. The modules loaded
// later are the ones beside the library in use, as a standard install has it.
bool startWithoutModules(const std::string& modules) {
    if (modules.empty() || !g_file_test(modules.c_str(), G_FILE_TEST_IS_DIR))
        return false;                       // nothing to defer: start as libvips does
    const char* set = g_getenv("VIPSHOME"); // a parent libvips program sets it for its children
    const std::string home = set ? set : "";
    g_setenv("VIPSHOME", "/dev/null", TRUE);
    (void)vips_guess_libdir("vellumix", "VIPSHOME");
    if (set)
        g_setenv("VIPSHOME", home.c_str(), TRUE);
    else
        g_unsetenv("VIPSHOME");
    return true;
}

void loadModules(const std::string& folder) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir)
        return;
    while (const char* name = g_dir_read_name(dir)) {
        if (!g_str_has_suffix(name, ".so"))
            continue;
        const std::string path = folder + "/" + name;
        GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY);
        if (!module) {
            g_warning("unable to load \"%s\" -- %s", path.c_str(), g_module_error());
            continue;
        }
        // A module registers types, so it can never be unloaded.
        g_module_make_resident(module);
    }
    g_dir_close(dir);
    // As libvips' start does after loading its modules.
    if (g_getenv("VIPS_BLOCK_UNTRUSTED"))
        vips_block_untrusted_set(TRUE);
}

} // namespace

void ensureVipsStarted() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string modules = modulesFolderBesideLibvips();
        const bool deferring = startWithoutModules(modules);
        if (VIPS_INIT("vellumix") != 0)
            vips_error_exit("unable to start libvips");
        // Started before us (by a test, say), or the guess was not kept: they are loaded.
        if (deferring && !anyModuleTypeRegistered()) {
            gDeferredModules = modules;
            gModulesWaiting = true;
        }
        // Files can change between runs of a batch; keep the operation cache small.
        vips_cache_set_max(100);
        vips_cache_set_max_mem(64 * 1024 * 1024);
        vips_cache_set_max_files(10);
    });
}

void ensureVipsModules() {
    ensureVipsStarted();
    if (!gModulesWaiting)
        return;
    std::lock_guard lock(gModulesMutex);
    if (gDeferredModules.empty())
        return;
    loadModules(gDeferredModules);
    gDeferredModules.clear();
    gModulesWaiting = false;
}

bool vipsModulesLoaded() {
    ensureVipsStarted();
    std::lock_guard lock(gModulesMutex); // a load in progress on another thread finishes first
    return gDeferredModules.empty();
}

} // namespace vx::imaging::detail
