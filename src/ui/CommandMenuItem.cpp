/*
 * Without a command manager the item is still listed, but disabled, so it cannot be picked.
 */
#include "ui/CommandMenuItem.h"

void CommandMenuItem::add (juce::PopupMenu& menu, juce::ApplicationCommandManager* commands, int commandId, const char* text)
{
    if (commands != nullptr)
        menu.addCommandItem (commands, commandId, text);
    else
        menu.addItem (commandId, text, false);
}
