// A graphics reset on demand, for a program under test that asks its GL contexts to report
// resets (as Plasma's lock screen does): loaded into it with LD_PRELOAD, with
// VANTREL_GL_RESET_TRIGGER naming a file. Once that file appears, the next query of the reset
// status (glGetGraphicsResetStatus*, as Qt makes with each makeCurrent) answers that the
// context was reset, and the file goes, by which whoever made it knows that the program was
// told. Every other query answers what the driver does. A program that asks for a context
// that reports resets (Qt does for a default format with QSurfaceFormat::ResetNotification)
// leaves the file named as the trigger with ".asked" added: without it, the program never
// queries, and never learns of a reset.
//
// A driver without GLX_ARB_create_context_robustness (Mesa's software drivers) never lets a
// program ask for reset notification, and a program then never queries the status. While
// the trigger is named, such a driver is made to claim the extension: the context is made
// without the robustness attributes it would refuse, and its status, queried, is "no reset"
// until the trigger appears.
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ProcAddress = void (*(*)(const GLubyte *))();
using CreateContextAttribs = GLXContext (*)(Display *, GLXFBConfig, GLXContext, Bool, const int *);
using QueryExtensionsString = const char *(*)(Display *, int);
using ResetStatus = GLenum (*)();

const char robustness[] = "GLX_ARB_create_context_robustness";
// The names of the extension's attributes and values (glxext.h, where present).
const int resetStrategyAttribute = 0x8256; // GLX_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB
const int purgeAttribute = 0x20F7;         // GLX_GENERATE_RESET_ON_VIDEO_MEMORY_PURGE_NV
const int loseContextOnReset = 0x8252;     // GLX_LOSE_CONTEXT_ON_RESET_ARB
const int flagsAttribute = 0x2094;         // GLX_CONTEXT_FLAGS_ARB
const int robustAccessBit = 0x0004;        // GLX_CONTEXT_ROBUST_ACCESS_BIT_ARB
const GLenum unknownReset = 0x8255;        // GL_UNKNOWN_CONTEXT_RESET_ARB

const char *trigger()
{
    static const char *const path = std::getenv("VANTREL_GL_RESET_TRIGGER");
    return path && *path ? path : nullptr;
}

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

ProcAddress realProcAddress()
{
    static const ProcAddress real = next<ProcAddress>("glXGetProcAddressARB");
    return real;
}

void (*realFunction(const char *name))()
{
    const ProcAddress real = realProcAddress();
    return real ? real(reinterpret_cast<const GLubyte *>(name)) : nullptr;
}

// Whether the driver itself offers robustness, as seen by the last query of its extensions.
std::atomic<bool> driverRobust{true};

bool listed(const char *extensions, const char *name)
{
    const std::size_t length = std::strlen(name);
    for (const char *at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

GLenum resetStatus()
{
    // The file goes with the one reset it stands for: of any number of threads and contexts
    // that query at once, one is told.
    if (trigger() && ::unlink(trigger()) == 0)
        return unknownReset;
    if (!driverRobust)
        return GL_NO_ERROR;
    static const auto real = reinterpret_cast<ResetStatus>(realFunction("glGetGraphicsResetStatusARB"));
    return real ? real() : GL_NO_ERROR;
}

GLXContext createContextAttribs(Display *display, GLXFBConfig config, GLXContext share, Bool direct,
                                const int *attributes)
{
    static const auto real = reinterpret_cast<CreateContextAttribs>(
        realFunction("glXCreateContextAttribsARB"));
    if (!real)
        return nullptr;
    bool reportsResets = false;
    for (const int *pair = attributes; pair && pair[0] != None; pair += 2)
        reportsResets |= pair[0] == resetStrategyAttribute && pair[1] == loseContextOnReset;
    if (reportsResets) {
        const int mark = ::open((std::string(trigger()) + ".asked").c_str(),
                                O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (mark >= 0)
            ::close(mark);
    }
    if (driverRobust || !attributes)
        return real(display, config, share, direct, attributes);
    // What the driver takes: the rest of the attributes, as asked.
    std::vector<int> kept;
    for (const int *pair = attributes; pair[0] != None; pair += 2) {
        if (pair[0] == resetStrategyAttribute || pair[0] == purgeAttribute)
            continue;
        kept.push_back(pair[0]);
        kept.push_back(pair[0] == flagsAttribute ? (pair[1] & ~robustAccessBit) : pair[1]);
    }
    kept.push_back(None);
    return real(display, config, share, direct, kept.data());
}

void (*procAddress(const GLubyte *name))()
{
    const char *asked = reinterpret_cast<const char *>(name);
    if (trigger() && name) {
        if (std::strncmp(asked, "glGetGraphicsResetStatus", 24) == 0)
            return reinterpret_cast<void (*)()>(&resetStatus);
        if (std::strcmp(asked, "glXCreateContextAttribsARB") == 0)
            return reinterpret_cast<void (*)()>(&createContextAttribs);
    }
    const ProcAddress real = realProcAddress();
    return real ? real(name) : nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void (*glXGetProcAddressARB(const GLubyte *name))()
{
    return procAddress(name);
}

__attribute__((visibility("default"))) void (*glXGetProcAddress(const GLubyte *name))()
{
    return procAddress(name);
}

__attribute__((visibility("default"))) const char *glXQueryExtensionsString(Display *display, int screen)
{
    static const auto real = next<QueryExtensionsString>("glXQueryExtensionsString");
    const char *extensions = real ? real(display, screen) : nullptr;
    if (!trigger() || !extensions)
        return extensions;
    driverRobust = listed(extensions, robustness);
    if (driverRobust)
        return extensions;
    // The list with the extension added, kept for as long as the program runs, as the
    // driver's own is.
    static std::mutex guard;
    static std::map<std::string, std::string> claimed;
    const std::lock_guard<std::mutex> lock(guard);
    std::string &list = claimed[extensions];
    if (list.empty())
        list = std::string(extensions) + (*extensions ? " " : "") + robustness;
    return list.c_str();
}
}
