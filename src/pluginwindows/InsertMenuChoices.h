#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The blocks an insert or replace menu offers, copied when the menu is built: the
    item the performer chooses names the description the menu showed, even when a
    scan changes the known plug-in list while the menu is open. Internal blocks take
    the item ids from 1, known plug-ins those of juce::KnownPluginList::addToMenu.

    Threads: message thread.
*/
class InsertMenuChoices
{
public:
    InsertMenuChoices() = default;
    InsertMenuChoices (juce::Array<juce::PluginDescription> internalBlocks,
                       juce::Array<juce::PluginDescription> knownPlugins);

    const juce::Array<juce::PluginDescription>& getInternalBlocks() const noexcept   { return internals; }
    const juce::Array<juce::PluginDescription>& getKnownPlugins() const noexcept     { return known; }

    /** The description of the item with that id; false for an id the menu did not offer
        as a block (0 for a dismissed menu, other items' ids). */
    bool find (int menuResult, juce::PluginDescription& chosen) const;

private:
    juce::Array<juce::PluginDescription> internals, known;
};
