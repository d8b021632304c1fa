#pragma once

#include <juce_core/juce_core.h>

class GigManager;
class RackSpace;

/**
    Rackspaces written to "*.rackspace" files, for other gigs to import.

    exportAll is the "Export All Rackspaces..." command: the performer picks a folder and
    every rackspace of the gig (not the global one) is written there under its name made
    legal for a file name. A file that is already there is overwritten only after the
    question "File exists", whose "Overwrite all" box answers every later question;
    Cancel stops before that file and writes nothing more. A rackspace that cannot be
    written is reported in a box of its own and the others are still written.

    exportOne is "Export Selected Rackspace..." (or "Export Global Rackspace..."): the
    performer names the file in a save chooser, which asks before overwriting; the file
    becomes the rackspace's document file.

    Both start their chooser in the export folder of the options and store the folder
    they wrote into as the next one.

    Threads: message thread (the choosers and boxes are modal).
*/
class RackspaceFileExport
{
public:
    /** The rackspace's file name in a folder: its name made legal, ".rackspace". */
    static juce::String fileNameFor (const RackSpace& rackspace);

    /** Asks for a folder and writes every rackspace into it; returns the number of
        files written. */
    static int exportAll (GigManager& gig);

    /** Asks for a file and writes the rackspace to it (nothing for a null one); true
        when the file was written. */
    static bool exportOne (RackSpace* rackspace);
};
