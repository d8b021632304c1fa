#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The wiring view's graph panel, where blocks are placed and connected.

    This is the minimal form that the wiring view subsystem will replace: it takes
    pasted clipboard text and keeps the last one.

    Threads: message thread.
*/
class GraphEditorPanel : public juce::Component
{
public:
    GraphEditorPanel();
    ~GraphEditorPanel() override;

    /** Inserts the blocks and connections of clipboard text. */
    void pasteFromText (const juce::String& text);

    /** The text last pasted. */
    const juce::String& getLastPastedText() const noexcept   { return lastPastedText; }

private:
    juce::String lastPastedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
};
