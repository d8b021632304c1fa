#pragma once

#include <dlfcn.h>

namespace kvtest
{

/** The application ignores X errors (JUCE installs a silent X error handler for a
    standalone application), but a test or benchmark binary is not one, so Xlib's
    default handler would end it on the first error. They run on a bare Xvfb without a
    window manager, where JUCE's first window already meets one: it sets and reads
    window-manager atoms (WM_PROTOCOLS, WM_STATE) that nobody has created. This installs
    the same silent handler so windows behave there as they do in the program. */
inline void ignoreXErrorsLikeTheApplication()
{
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetErrorHandlerFn = Handler (*) (Handler);

    if (auto setErrorHandler = reinterpret_cast<SetErrorHandlerFn> (dlsym (x11, "XSetErrorHandler")))
        setErrorHandler ([] (void*, void*) { return 0; });
}

} // namespace kvtest
