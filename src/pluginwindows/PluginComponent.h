#pragma once

#include "pluginwindows/BaseGraphPanelComponent.h"

#include <memory>
#include <set>
#include <vector>

class ConnectorComponent;
class MoreChannelsComponent;
class PinComponent;

/**
    One block of the wiring canvas: a node of the rackspace graph with its caption,
    its input pins along the top and its output pins along the bottom (one per
    visible audio channel, then the MIDI port). The performer selects it, drags it
    (with the other selected blocks), Alt-drags a copy off it, Shift-drops it on
    another block to connect the two, double-clicks it for the plug-in's editor and
    right-clicks it for the block menu.

    The block's position is kept in its node's properties "x" and "y" (the centre as
    fractions of the canvas); "MaxInputPins" and "MaxOutputPins" limit the audio pins
    shown (maxPins: no limit).

    Threads: message thread.
*/
class PluginComponent : public BaseGraphPanelComponent
{
public:
    static constexpr int maxPins = 256;

    PluginComponent (GraphEditorPanel* owner, juce::uint32 nodeId);
    ~PluginComponent() override;

    juce::uint32 getNodeId() const noexcept   { return nodeId; }

    /** Re-reads the node: size, caption, position and pins. False when the node is gone
        (the canvas then deletes the block). */
    bool update (bool forceRebuild);

    juce::String getCaption() const;
    juce::String getNodeName() const;

    bool isAudioInputBlock() const noexcept    { return isAudioInput; }
    bool isAudioOutputBlock() const noexcept   { return isAudioOutput; }
    bool isFromRackspacesBlock() const;
    bool isToRackspacesBlock() const;
    bool isBypassed() const;
    bool isSelected() const noexcept           { return selected; }

    /** True for a MIDI Channel Constrainer block, which the canvas draws as a small
        disc (or, while it blocks all MIDI, a bar) captioned with its channels. */
    bool isChannelConstrainer() const;

    /** Audio pins shown: the limit (or "maxChannelsDisplay" when unlimited), never
        hiding a connected channel. */
    int getVisibleInputPinCount() const;
    int getVisibleOutputPinCount() const;
    int getMaxInputPins() const noexcept    { return maxInputPins; }
    int getMaxOutputPins() const noexcept   { return maxOutputPins; }
    void setMaxInputPins (int n);
    void setMaxOutputPins (int n);

    /** Asks for both limits and applies them; a limit that would hide a connected
        channel is refused with a message. */
    void changeVisiblePins();

    /** Pins of each row as built, the MIDI pin included. */
    int getInputPinCount() const noexcept    { return inputPinCount; }
    int getOutputPinCount() const noexcept   { return outputPinCount; }

    /** Moves the block to its drag origin plus the offset (screen pixels). */
    void dragBy (juce::Point<int> offset);
    void rememberDragOrigin()   { dragOrigin = getScreenPosition().toFloat(); }

    /** Re-lays out the connectors of this block. */
    void updateConnectors();

    /** True when any output of this block feeds any input of the other. */
    bool isConnectedTo (const PluginComponent& other) const;

    /** Connects this block's outputs to the other's nearest inputs (at most two
        channels), or, when the two are connected either way, disconnects them. */
    void connectTo (const PluginComponent& other);

    /** Duplicates the node below the block. */
    void duplicateBlock();

    /** Forgets the connections highlighted as drop targets. */
    void clearCrossingConnectors();

    /** Forgets a connector that is being deleted. */
    void forgetConnector (ConnectorComponent* c)   { crossingConnectors.erase (c); }

    juce::AttributedString getBubbleText() override;
    void setSelected (bool) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::uint32 nodeId;
    int builtInputPins = 0, builtOutputPins = 0;
    juce::Point<float> dragOrigin;
    int inputPinCount = 0, outputPinCount = 0;
    bool isAudioInput = false, isAudioOutput = false, isPlaceholder = false;
    int category = 0;
    bool selected = false;
    double savedX = 0, savedY = 0;
    int maxInputPins = maxPins, maxOutputPins = maxPins;
    std::set<ConnectorComponent*> crossingConnectors;
    std::vector<std::unique_ptr<PinComponent>> pins;   // owned: they go with the block
    std::unique_ptr<MoreChannelsComponent> moreChannels;   // while some audio channels are hidden

    bool showsAllChannels() const;
    int highestConnectedChannel (bool inputs) const;
    void placeIfNeverPlaced();
    void rebuildPins();

    /** The bubble text of an audio pin (channel names of the plug-in or of the audio
        input and output blocks). */
    juce::String pinLabel (juce::AudioProcessor&, int channel, bool input) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginComponent)
};
