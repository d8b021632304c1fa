/*
 * Keeps one process-wide pointer to the application's host, which install() swaps without taking
 * ownership and get() dereferences, throwing while the pointer is null.
 */
#include "widgets/WidgetHost.h"

#include <atomic>
#include <stdexcept>

namespace
{
    std::atomic<WidgetHost*> installedHost { nullptr };
}

WidgetHost& WidgetHost::get()
{
    if (auto* host = installedHost.load())
        return *host;

    throw std::logic_error ("widgets: no WidgetHost is installed (the application installs it in wireLayers at "
                            "start-up; a test installs its own)");
}

void WidgetHost::install (WidgetHost* host) noexcept
{
    installedHost.store (host);
}
