#pragma once

#include "options/GlobalActionAssignments.h"
#include "options/OptionsSwitchRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The "Setlist Control" page of the options window: how the setlist view lays out
    the song-part buttons (parts per row, rows, inverted), which parts a new song gets,
    the MIDI assignments of the 29 setlist global actions (kinds 10..38: next and
    previous song and song part, capture variation, the 24 song-part slots), whether
    next/previous song part stays in the song, whether program changes always act on
    the setlist, and the MIDI output and channel a song change is sent to.

    Everything but the default parts takes effect at once; the default parts are
    normalised and stored when the page goes. A learn still running when the window
    shows another page or closes is ended, as on the Global MIDI Mappings page.

    Threads: message thread.
*/
class OptionsSetlist : public juce::Component,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener
{
public:
    explicit OptionsSetlist (EngineContext& context);
    ~OptionsSetlist() override;

    void endLearning (bool updateLearnButton)   { assignments->endLearning (updateLearnButton); }
    GlobalActionAssignments& getAssignments() noexcept   { return *assignments; }

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The default parts as stored: split at "," and ";", blank pieces dropped, the
        rest trimmed, at most 24, joined with ",". */
    static juce::String normaliseDefaultParts (const juce::String& text);

    /** The unassigned text of a row of the action list. */
    static juce::String unassignedTextOf (int row);

private:
    EngineContext& context;

    juce::Label partsHeading { "new label", "Song Parts" };
    juce::Label midiHeading { "new label", "MIDI" };
    juce::Label perRowCaption { "new label", "Song parts per row" };
    juce::ComboBox perRow { "cbSongPartsPerRow" };
    juce::Label rowsCaption { "new label", "Number of rows" };
    juce::ComboBox rows { "cbSongPartRows" };
    OptionsSwitchRow invertRows { "tglInvertRows", "labelInvertRows", "Invert rows",
                                  "If enabled the first row of song parts will be displayed at the bottom" };
    juce::Label defaultPartsCaption { "new label", "Default parts:" };
    juce::TextEditor defaultParts { "edtDefaultSongParts" };
    std::unique_ptr<GlobalActionAssignments> assignments;
    OptionsSwitchRow stayInSong { "tglSongPartSwitchingOnly", "labelSongPartSwitchingOnly",
                                  "Next/Previous song part stays within song",
                                  "When enabled, next/previous song part will be restricted to the current song" };
    OptionsSwitchRow alwaysSetlist { "tglPCMessagesAlwaysControlSetlist", "labelPCMessagesAlwaysSwitch",
                                     "PC and Next/Previous MIDI assignments switches to Setlist view automatically",
                                     "IMPORTANT: Selecting this option will prevent you from switching your rackspaces directly using "
                                     "MIDI controllers. When selected and such a MIDI message arrives - KV will switch to the setlist "
                                     "view automatically" };
    juce::Label outDeviceCaption { "new label", "MIDI Out Device:" };
    juce::ComboBox outDevice { "cbMIDIOutDevice" };
    juce::Label outChannelCaption { "new label", "Channel:" };
    juce::ComboBox outChannel { "cbMIDIOutChannel" };

    void layoutChanged (juce::ComboBox& box, const char* key, int storedAsShown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsSetlist)
};
