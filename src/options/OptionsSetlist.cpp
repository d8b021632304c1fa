/*
 * Edits the song part layout, the default parts of new songs and the MIDI settings for songs and
 * setlists. The constructor loads the stored values into the controls without notifying, and from
 * then on the combo box and button handlers write each change at once. The default parts text is
 * the exception: it is normalised and stored in the destructor. Changes to the parts per row, the
 * number of rows or their inversion also broadcast rebuildSongPartPanels, after the new value has
 * been written.
 */
#include "options/OptionsSetlist.h"

#include "base/AppProperties.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "midicontrol/MIDIControlListener.h"
#include "mididevice/KVAudioDeviceManager.h"

namespace
{
// Fetches the file anew on each call and dereferences it directly, so the properties file has to
// exist by the time a handler runs.
juce::PropertiesFile& file()   { return *getAppProperties().getPropertiesFile(); }
} // namespace

// Turns typed text into the stored form, a list separated by commas alone: " Intro; Verse
// 1,,Chorus " becomes "Intro,Verse 1,Chorus". Duplicates and the order are kept, and text without
// any part gives an empty string.
juce::String OptionsSetlist::normaliseDefaultParts (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ",;", {});
    parts.trim();
    parts.removeEmptyStrings (true);
    // Drops entries from the 25th on, so the first 24 parts survive.
    while (parts.size() > 24)
        parts.remove (24);
    return parts.joinIntoString (",");
}

// Text for a row without an assignment of its own. Rows 0 and 2 name the global Next assignment
// and rows 1 and 3 the global Previous one; other rows have no such fallback text.
juce::String OptionsSetlist::unassignedTextOf (int row)
{
    switch (row)
    {
        case 0: case 2:  return "Using global Next assignment";
        case 1: case 3:  return "Using global Previous assignment";
        default:         return "(not assigned yet)";
    }
}

OptionsSetlist::OptionsSetlist (EngineContext& engineContext)
    : context (engineContext)
{
    auto& store = getAppProperties();

    OptionsPageLook::showHeadings (*this, { &partsHeading, &midiHeading });

    OptionsPageLook::styleCaption (perRowCaption, "The number of song parts to display across the screen");
    OptionsPageLook::styleCaption (rowsCaption, "The number of rows of song parts");
    OptionsPageLook::styleCaption (defaultPartsCaption, "Type the default song parts that will be created for each new song. "
                                                        "Separate the parts with a comma or a semicolon");
    OptionsPageLook::styleCaption (outDeviceCaption, "Select the MIDI out device to be used with Song changes");
    OptionsPageLook::styleCaption (outChannelCaption, "Select the MIDI Out Channel");
    outChannelCaption.setJustificationType (juce::Justification::centredRight);
    for (auto* l : { &perRowCaption, &rowsCaption, &defaultPartsCaption, &outDeviceCaption, &outChannelCaption })
        addAndMakeVisible (*l);

    for (auto* box : { &perRow, &rows, &outDevice, &outChannel })
    {
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->addListener (this);
        addAndMakeVisible (*box);
    }
    // Item ids count from 1 and differ from the numbers shown: id 1 is "3" here and "0" in the
    // rows box. That is why layoutChanged() reads the box's text instead of its id.
    perRow.addItemList ({ "3", "4", "5", "6", "7", "8" }, 1);
    perRow.setTextWhenNothingSelected ("5");
    rows.addItemList ({ "0", "1", "2", "3" }, 1);
    rows.setTextWhenNothingSelected ("1");
    outChannel.setTextWhenNothingSelected ("1");

    for (auto* row : { &invertRows, &stayInSong, &alwaysSetlist })
        row->show (*this, this);

    defaultParts.setFont (OptionsPageLook::captionFont());
    defaultParts.setTooltip (defaultPartsCaption.getTooltip());
    addAndMakeVisible (defaultParts);

    // The callback captures nothing, as unassignedTextOf() depends on the row alone. The list must
    // be created before setSize() below, because resized() dereferences it.
    assignments = std::make_unique<GlobalActionAssignments> (MIDIControlListener::find (context),
                                                             10, 29, "lbSongPartsMidi", [] (int row) { return unassignedTextOf (row); });
    addAndMakeVisible (*assignments);

    // Loading writes nothing: the boxes' handlers find the stored values unchanged.
    perRow.setText (juce::String (store.getSongPartsPerRow()), juce::dontSendNotification);
    // setText() selects the item with the same text. A stored number that is not in the list is
    // displayed as it is, with no item selected.
    rows.setText (juce::String (store.getSongPartRows()), juce::dontSendNotification);
    invertRows.toggle.setToggleState (store.getSongPartsInverted(), juce::dontSendNotification);
    stayInSong.toggle.setToggleState (store.getSongPartSwitchingOnly(), juce::dontSendNotification);
    defaultParts.setText (store.getDefaultParts(), false);
    alwaysSetlist.toggle.setToggleState (store.getSetlistAlwaysMidi(), juce::dontSendNotification);

    juce::StringArray outputs { "<none>" };
    if (auto* devices = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        outputs.addArray (devices->getMidiOutputDeviceNames());
    outDevice.addItemList (outputs, 1);
    const auto stored = store.getSongMidiOutDev();
    if (stored.isEmpty())
        outDevice.setSelectedItemIndex (0, juce::dontSendNotification);
    else if (outputs.contains (stored))
        outDevice.setSelectedItemIndex (outputs.indexOf (stored), juce::dontSendNotification);
    else
        outDevice.setText (stored + " (MISSING)", juce::dontSendNotification);

    // Here the id equals the channel number, 1 to 16, so the id can be loaded and stored directly.
    for (int ch = 1; ch <= 16; ++ch)
        outChannel.addItem (juce::String (ch), ch);
    outChannel.setSelectedId (store.getSongMidiOutCh(), juce::dontSendNotification);

    for (auto* row : { &invertRows, &stayInSong, &alwaysSetlist })
        linkLabelToToggle (row->toggle, row->label);

    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsSetlist::~OptionsSetlist()
{
    // Runs while the text field still exists, since members are destroyed after this body.
    getAppProperties().setDefaultParts (normaliseDefaultParts (defaultParts.getText()));
    // The assignments end a running learn and save all 39 actions as they go.
}

// Stores a changed layout number and has the panels rebuilt. storedAsShown is the value in the
// store before the change: with 5 stored, a box showing 5 returns early, while 6 is written and
// broadcast. The write comes first so that a receiver reading the store during the broadcast finds
// the new number.
void OptionsSetlist::layoutChanged (juce::ComboBox& box, const char* key, int storedAsShown)
{
    const int value = box.getText().getIntValue();
    if (value == storedAsShown)
        return;

    file().setValue (key, value);
    context.broadcast (NotificationNames::rebuildSongPartPanels);
}

void OptionsSetlist::comboBoxChanged (juce::ComboBox* box)
{
    auto& store = getAppProperties();

    if (box == &perRow)
        layoutChanged (perRow, OptionKeys::songPartsPerRow, store.getSongPartsPerRow());
    else if (box == &rows)
        layoutChanged (rows, OptionKeys::songPartRows, store.getSongPartRows());
    else if (box == &outDevice)
        store.setSongMidiOutDev (outDevice.getSelectedItemIndex() <= 0 ? juce::String() : outDevice.getText());
    else if (box == &outChannel)
        file().setValue (OptionKeys::songMidiOutCh, outChannel.getSelectedId());
}

// Writes the clicked switch's state and saves it at once. Inverting the rows alters the panels and
// so needs the broadcast; the setlist switch also updates its RuntimeFlags copy, which would
// otherwise keep the old value.
void OptionsSetlist::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();

    if (button == &invertRows.toggle)
    {
        file().setValue (OptionKeys::songPartsInverted, on);
        getAppProperties().saveSettingsIfNeeded();
        context.broadcast (NotificationNames::rebuildSongPartPanels);
    }
    else if (button == &stayInSong.toggle)
    {
        file().setValue (OptionKeys::songPartSwitchingOnly, on);
        getAppProperties().saveSettingsIfNeeded();
    }
    else if (button == &alwaysSetlist.toggle)
    {
        file().setValue (OptionKeys::setlistAlwaysMidi, on);
        RuntimeFlags::setlistAlwaysMidi = on;
        getAppProperties().saveSettingsIfNeeded();
    }
}

void OptionsSetlist::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, partsHeading, 92, getWidth());
    OptionsPageLook::drawHeading (g, midiHeading, 60, getWidth());
}

// Fixed positions from the top down, with the width taken from the page. The fields that stretch
// subtract their own x and a right margin: defaultParts starts at 136 and ends 16 pixels before
// the edge.
void OptionsSetlist::resized()
{
    const int w = getWidth();
    partsHeading.setBounds (16, 10, 120, 24);
    perRowCaption.setBounds (24, 46, 130, 24);
    perRow.setBounds (156, 46, 56, 24);
    rowsCaption.setBounds (232, 46, 110, 24);
    rows.setBounds (344, 46, 56, 24);
    OptionsPageLook::placeSwitchLine (invertRows.toggle, invertRows.label, 430, 47, w - 430 - 16);
    defaultPartsCaption.setBounds (24, 80, 110, 24);
    defaultParts.setBounds (136, 80, w - 136 - 16, 24);

    midiHeading.setBounds (16, 122, 120, 24);
    // The height is 32 + 9 * 22 + 2 = 232, so the list ends at y = 388, 10 pixels above the switch
    // line at 398. A taller list means moving everything below it.
    assignments->setBounds (24, 156, w - 48, 32 + 9 * 22 + 2);
    OptionsPageLook::placeSwitchLine (stayInSong.toggle, stayInSong.label, 24, 398, w - 48);
    OptionsPageLook::placeSwitchLine (alwaysSetlist.toggle, alwaysSetlist.label, 24, 430, w - 48);
    outDeviceCaption.setBounds (24, 466, 120, 24);
    outDevice.setBounds (146, 466, 300, 24);
    outChannelCaption.setBounds (456, 466, 70, 24);
    outChannel.setBounds (530, 466, 60, 24);
}
