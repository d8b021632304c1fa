#pragma once

/**
    The main window's setlist commands (sorting, program-change numbering, song import
    and export, a gig from a setlist, a setlist from the rackspaces) act on the setlist
    collection; registered once the main window exists.

    Threads: message thread.
*/
void registerSetlistCommandActions();
