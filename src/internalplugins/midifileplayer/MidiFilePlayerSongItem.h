#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiFilePlayerEditorComponent;

/** One row of the MIDI File Player's song list: the slot's number and the name of its
    file ("(Missing) " before it when the file is gone). A click selects the song.
    Message thread. */
class MidiFilePlayerSongItem : public juce::Component
{
public:
    MidiFilePlayerSongItem (MidiFilePlayerEditorComponent& owner, int slot);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Shows the file's name (no folder, no extension) of the path; empty for none. */
    void setSongFile (const juce::String& path);

    /** The name as the row shows it for the path. */
    static juce::String nameForPath (const juce::String& path);

    juce::String getShownName() const              { return lblSongName.getText(); }
    int getSlot() const noexcept                   { return slot; }

    bool selected = false;

private:
    MidiFilePlayerEditorComponent& owner;
    const int slot;
    const juce::Colour rowColour { 0xfff2b20d };
    juce::Label lblSongIndex, lblSongName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilePlayerSongItem)
};
