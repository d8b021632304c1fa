/*
 * Creates one set of hooks on first use and shares it.
 */
#include "pluginwindows/WiringHost.h"

WiringHost& WiringHost::get()
{
    static WiringHost host;
    return host;
}
