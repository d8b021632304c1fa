#pragma once

class RackSpace;
class PanelWidget;

/**
    Binding a rackspace's widget to a global parameter: the widget drives the global
    rackspace's widget that holds that parameter number, through the rackspace's "To
    Global Rackspace" block. A widget copied from the global rackspace and pasted with
    Shift held into another rackspace is bound this way.

    Threads: message thread.
*/
class GlobalParameterMapping
{
public:
    /** Binds the widget to global parameter n of the rackspace's "To Global Rackspace"
        block, inserting one when the rackspace has none, and marks the rackspace
        changed. False, and nothing changes, for the global or background rackspace, for
        n outside 0..255 or when no block can be made. */
    static bool mapWidgetToGlobalRackspaceParameter (RackSpace& rackspace, PanelWidget& widget, int n);
};
