#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class IOAudioProcessor;
class RackPanelView;
class RackSpace;
class RackSpaceOSCCommands;
class RackSpaceParameterListeners;

/**
    What the layers above the engine attach to every rackspace it builds: the panel view
    (widgets), the OSC commands (OSC), what carries parameter changes to the widgets (MIDI
    control) and the editors of audio input and output blocks (widgets). Implemented once by
    the application layer, which knows all of them; message thread.
*/
class RackspaceAttachments
{
public:
    virtual ~RackspaceAttachments() = default;

    virtual std::unique_ptr<RackPanelView> createPanelView (RackSpace&) = 0;
    virtual std::unique_ptr<RackSpaceOSCCommands> createOSCCommands (RackSpace&) = 0;
    virtual std::unique_ptr<RackSpaceParameterListeners> createParameterListeners (RackSpace&) = 0;
    virtual juce::AudioProcessorEditor* createAudioBlockEditor (IOAudioProcessor&) = 0;
};
