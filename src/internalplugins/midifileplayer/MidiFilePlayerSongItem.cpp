/*
 * Draws one slot of the song list and turns a click on it into a song selection. The row keeps no
 * path: setSongFile passes it through nameForPath and stores just the resulting text in the name
 * label. Selection is decided elsewhere, and paint merely reads the public flag.
 */
#include "internalplugins/midifileplayer/MidiFilePlayerSongItem.h"

#include "internalplugins/midifileplayer/MidiFilePlayerEditorComponent.h"

MidiFilePlayerSongItem::MidiFilePlayerSongItem (MidiFilePlayerEditorComponent& o, int s)
    : owner (o), slot (s)
{
    lblSongIndex.setText (juce::String (slot + 1), juce::dontSendNotification);
    lblSongIndex.setFont (juce::Font (16.0f));
    lblSongIndex.setJustificationType (juce::Justification::centredRight);
    lblSongIndex.setColour (juce::Label::textColourId, rowColour.brighter (0.4f));
    lblSongIndex.setBounds (0, 2, 32, 24);

    lblSongName.setFont (juce::Font (15.0f));
    lblSongName.setJustificationType (juce::Justification::centredLeft);
    lblSongName.setColour (juce::Label::textColourId, rowColour);

    for (auto* l : { &lblSongIndex, &lblSongName })
    {
        l->setEditable (false);
        // Clicks pass through the labels to the row, whose mouseDown would otherwise miss them.
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }

    setWantsKeyboardFocus (false);
    // Comes after the labels are added, as the size change calls resized, which places the name.
    setSize (600, 24);
}

void MidiFilePlayerSongItem::paint (juce::Graphics& g)
{
    g.fillAll (selected ? rowColour.withAlpha ((juce::uint8) 0x3f) : juce::Colour (0x20000000));
    g.setColour (juce::Colour (0x32808080));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void MidiFilePlayerSongItem::resized()
{
    lblSongName.setBounds (32, 0, getWidth() - 32, 24);
}

void MidiFilePlayerSongItem::mouseDown (const juce::MouseEvent&)
{
    owner.selectSong (slot);
}

juce::String MidiFilePlayerSongItem::nameForPath (const juce::String& path)
{
    if (path.trim().isEmpty())
        return {};

    // Paths may come from a gig saved on another system: either separator counts.
    const auto file = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    // Just the last extension goes: "C:\Songs\My.Tune.mid" becomes "My.Tune.mid", then "My.Tune".
    const auto name = file.containsChar ('.') ? file.upToLastOccurrenceOf (".", false, false) : file;
    // A path that is not absolute on this system becomes an empty File, which never exists, so its
    // name gets the "(Missing) " prefix.
    const juce::File onDisk (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    return onDisk.existsAsFile() ? name : "(Missing) " + name;
}

void MidiFilePlayerSongItem::setSongFile (const juce::String& path)
{
    lblSongName.setText (nameForPath (path), juce::dontSendNotification);
}
