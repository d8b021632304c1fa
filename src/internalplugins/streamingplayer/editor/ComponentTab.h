#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingAudioFilePlayerProcessor;

/**
    The two tabs of the streaming player's editor, "FILE LIST VIEW" (marked red) and
    "MARKER LIST VIEW" (marked blue), in a 30-pixel bar. Switching tabs shows the header
    buttons of the list in front and hides the other's.

    Threads: message thread.
*/
class ComponentTab : public juce::TabbedComponent
{
public:
    ComponentTab (StreamingAudioFilePlayerProcessor& processor, juce::Component& trackListHeader, juce::Component& markerListHeader);
    ~ComponentTab() override;

    void currentTabChanged (int index, const juce::String& name) override;

private:
    class TabBarLookAndFeel;

    juce::Component& trackListHeader;
    juce::Component& markerListHeader;
    std::unique_ptr<juce::LookAndFeel> barLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTab)
};
