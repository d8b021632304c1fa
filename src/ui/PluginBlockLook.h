#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the look-and-feel needs to draw one block of the wiring view. The block
    component fills one in its paint (from its node, its processor and the rackspace's
    node properties) and hands it to VantorLookAndFeel::drawPluginComponent.
*/
struct PluginBlockLook
{
    /** Block categories, as the rackspace reports them for a node. */
    enum Category
    {
        other = 0, effect = 1, instrument = 2, midi = 3, utility = 4,
        audioInput = 5, audioOutput = 6, global = 7, comment = 8
    };

    int width = 0;                          ///< the block component's size
    int height = 0;
    int category = other;
    const juce::Drawable* icon = nullptr;   ///< the category icon (owned by the look-and-feel); null for none

    bool isAudioInputNode = false;          ///< the rackspace's audio input block
    bool isAudioOutputNode = false;         ///< the rackspace's audio output block
    bool isPlaceholder = false;             ///< stands for a missing or not yet loaded plug-in
    bool isSelected = false;

    juce::String caption;                   ///< node name, with the loading or missing suffix
    juce::String handleName;                ///< the node's handle; empty for none
    bool oscEnabled = false;                ///< the node's OSC access is on
    bool scriptEnabled = false;             ///< the node's script access is on

    bool isMidiChannelConstrainer = false;  ///< the block is a MIDI channel constrainer ...
    bool blocksAllChannels = false;         ///< ... whose "BlockAll" setting is on

    bool isBypassed = false;                ///< the processor is bypassed
    bool isMutedGainBlock = false;          ///< a gain block whose "Muted" parameter is above 0.5
};
