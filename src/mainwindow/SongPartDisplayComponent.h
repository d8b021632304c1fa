#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    One button of the setlist view's grid: the part's number and name over a dark
    area that lights up while it shows the current part. A click selects the part on
    the current song of the current setlist.

    Threads: message thread.
*/
class SongPartDisplayComponent : public juce::Component,
                                 public juce::Button::Listener
{
public:
    /** A click selects the part in the setlists attached to the context's gig. */
    explicit SongPartDisplayComponent (EngineContext& context);
    ~SongPartDisplayComponent() override;

    /** Shows a part (number = index + 1, two digits below 10), or nothing for -1. */
    void setPart (int index, const juce::String& name);

    int getPartIndex() const noexcept         { return partIndex; }
    bool isSelected() const noexcept          { return selected; }

    /** Lights or darkens the button; repaints only when that changes. */
    void setSelected (bool shouldBeSelected);

    juce::String getNumberText() const        { return lblPartNumber.getText(); }
    juce::String getNameText() const          { return lblPartName.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    EngineContext& context;
    int partIndex = -1;
    bool selected = false;

    juce::Label lblPartNumber { "lblPartNumber", "01" };
    juce::Label lblPartName { "lblPartName", "PART NAME\nSECOND LINE" };
    juce::TextButton btnMain { "btnMain" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPartDisplayComponent)
};
