#pragma once

#include <juce_core/juce_core.h>

class GigManager;
class RackSpace;

/**
    Rackspace files read into the gig.

    importChosenFile is the "Import Rackspace..." command of the main window: the
    performer picks a rackspace file, which then takes the road of a rackspace file
    dropped on the window (GigManager::importRackspaceFiles). A cancelled choice leaves
    a new, empty rackspace, as an import into a new rackspace does.

    While the global rackspace is selected the file replaces the global rackspace
    instead ("Import Global Rackspace..."): the old one goes, a new one is made and the
    file read into it, named "GLOBAL RACKSPACE" whatever the file calls it. A file
    that cannot be read is reported and the previous global rackspace comes back from
    its element, kept before it went. A cancelled choice changes nothing.

    Threads: message thread (the chooser and the box are modal).
*/
class RackspaceFileImport
{
public:
    /** Asks for a rackspace file and imports it; returns the new rackspace's index, 0
        for the global rackspace, -1 when nothing was imported. */
    static int importChosenFile (GigManager& gig, bool intoGlobalRackspace);

    /** Reads a rackspace file into the rackspace; a failure is shown in a box ("Failed
        to open file..."). True when it was read. */
    static bool loadOrReport (RackSpace& rackspace, const juce::File& file);

    /** While one lives the gig counts as loading and a rackspace read takes no program
        changes over from its file; at its end the message loop runs for 500 ms before
        the gig stops counting as loading, whatever way the import ended. */
    class Scope
    {
    public:
        explicit Scope (GigManager& gig);
        ~Scope();

    private:
        GigManager& gig;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };
};
