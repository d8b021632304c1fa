#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An item of a pane's menu that runs a command: the command's own item (with its key)
    where there is a command manager, else a greyed item of the command's id.

    Threads: message thread.
*/
class CommandMenuItem
{
public:
    static void add (juce::PopupMenu& menu, juce::ApplicationCommandManager* commands, int commandId, const char* text);
};
