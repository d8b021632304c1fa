/*
 * Turns the id a popup menu returned back into a plug-in description, trying the internal blocks
 * first and the known plug-ins after them.
 */
#include "pluginwindows/InsertMenuChoices.h"

InsertMenuChoices::InsertMenuChoices (juce::Array<juce::PluginDescription> internalBlocks,
                                      juce::Array<juce::PluginDescription> knownPlugins)
    : internals (std::move (internalBlocks)), known (std::move (knownPlugins))
{
}

bool InsertMenuChoices::find (int menuResult, juce::PluginDescription& chosen) const
{
    if (menuResult >= 1 && menuResult <= internals.size())
    {
        // Ids count from 1, so id 3 picks element 2.
        chosen = internals.getReference (menuResult - 1);
        return true;
    }

    const int index = juce::KnownPluginList::getIndexChosenByMenu (known, menuResult);

    if (index >= 0)
    {
        chosen = known.getReference (index);
        return true;
    }

    return false;
}
