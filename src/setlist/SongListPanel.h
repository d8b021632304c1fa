#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The song list beside the lyrics page: a chooser of the current setlist and the
    numbered songs of that setlist. Choosing a setlist or a song makes it current for
    the whole system (the lyrics window follows); a song made current elsewhere is
    selected here. Nothing of the setlists is copied: every question goes to the
    setlist collection when it is asked.

    Threads: message thread.
*/
class EngineContext;

class SongListPanel : public juce::Component,
                      public juce::ListBoxModel,
                      public juce::ComboBox::Listener
{
public:
    /** Lists the songs of the setlists attached to the context's gig. */
    explicit SongListPanel (EngineContext& context);
    ~SongListPanel() override;

    void refreshSetlistChoices();
    void selectCurrentSong();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void visibilityChanged() override;
    void resized() override;

    juce::ComboBox setlistChooser { "cbSetlists" };
    juce::ListBox songList { {}, this };

private:
    EngineContext& context;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongListPanel)
};
