#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The General page's "Metronome Outputs" list: the audio outputs two per row, each
    with a tick box. A tick is stored at once in "metronomeChannels" (base-2 text,
    highest output first) and the background rackspace's clicks are re-routed at once.

    The entries are the device's active outputs when the list is built, followed by
    "Audio out N (not present)" rows up to the highest output still chosen, so outputs
    chosen on a larger device can be switched off. The ticks are not kept here: every
    paint reads the stored option.

    Threads: message thread.
*/
class ChannelSelectorListBox : public juce::ListBox,
                               private juce::ListBoxModel
{
public:
    explicit ChannelSelectorListBox (EngineContext& context);
    ~ChannelSelectorListBox() override;

    /** Rebuilds the entries from the current device and the stored choice. */
    void refresh();

    /** Flips one output (row * 2, plus one for the right half) in the stored choice and
        re-routes the metronome; an output without an entry changes nothing. */
    void flipEnablement (int row, bool secondOfPair);

    /** Whether the output of that index is chosen in the stored option. */
    static bool isChannelEnabled (int channelIndex);

    /** Flips what a click at x in the row hits: the left tick box, the right tick box
        or nothing. */
    void clickRow (int row, int x);

    const juce::StringArray& getEntries() const noexcept   { return entries; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr const char* emptyText = "no channels";

private:
    EngineContext& context;
    juce::StringArray entries;

    float tickSize() const   { return (float) getRowHeight() * 0.75f; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};
