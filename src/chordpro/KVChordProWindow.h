#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The lyrics-and-chords window, created on first use and owned by Globals.

    This is the minimal form that the setlists and lyrics subsystem will replace: an
    empty window.

    Threads: message thread.
*/
class KVChordProWindow : public juce::DocumentWindow
{
public:
    KVChordProWindow();
    ~KVChordProWindow() override;

    void closeButtonPressed() override   { setVisible (false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChordProWindow)
};
