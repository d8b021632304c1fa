/*
 * Draws a list of MIDI ports with tick boxes and turns clicks, double-clicks and the return key
 * into requests to the owner. No tick state is kept here: painting asks the owner afresh, and a
 * flip goes through toggleRow, which tells the owner and then repaints. The clock column is
 * display only, so a click there at most explains where to change it.
 */
#include "options/MidiSelectorListBox.h"

#include "base/AppProperties.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "ui/ColourHelpers.h"
#include "ui/DontShowAgain.h"
#include "ui/KVColoredCheckbox.h"

namespace
{
bool isLocalPort (const juce::String& name)   { return name == KVAudioDeviceManager::localPortName; }

// Inputs get the local port appended at the end, unless the names already hold it, in which case
// it keeps its place. Output names pass through unchanged.
juce::StringArray withLocalPort (juce::StringArray names, bool inputs)
{
    if (inputs && ! names.contains (KVAudioDeviceManager::localPortName))
        names.add (KVAudioDeviceManager::localPortName);
    return names;
}
}

// The owner is probed for clock support just for inputs; a null clockSupport is what switches the
// whole clock column off, in painting as in clicking.
MidiSelectorListBox::MidiSelectorListBox (IMidiDeviceSelector* o, bool inputs, const juce::StringArray& portNames)
    : juce::ListBox ({}, nullptr),
      deviceNames (withLocalPort (portNames, inputs)),
      isInput (inputs),
      owner (o),
      clockSupport (inputs ? dynamic_cast<ISupportsMidiClock*> (o) : nullptr)
{
    // The list is its own model, but that base is constructed after ListBox, so the model is set
    // here and not in the initialiser. deviceNames must be filled by now, because setting a model
    // makes the list ask for its row count.
    setModel (this);
    setOutlineThickness (1);
}

MidiSelectorListBox::~MidiSelectorListBox() = default;

int MidiSelectorListBox::getNumRows()   { return deviceNames.size(); }

// Needs both the port's tick and the rig's agreement: a port the rig follows but the owner has
// disabled stays unlit. The local port has no clock indicator, so it is never lit.
bool MidiSelectorListBox::isClockLit (int row)
{
    const auto name = deviceNames[row];

    if (clockSupport == nullptr || isLocalPort (name) || ! owner->isMidiDeviceEnabled (name, isInput))
        return false;

    return clockSupport->getInputsRespondingToMidiClock().contains (name);
}

void MidiSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox also paints the blank rows below its last item, so row can lie past the end of the
    // names.
    if (! juce::isPositiveAndBelow (row, deviceNames.size()))
        return;

    const auto name = deviceNames[row];

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const bool enabled = owner->isMidiDeviceEnabled (name, isInput);
    const bool listEnabled = isEnabled();

    // Never shown: it just gives the look-and-feel a component to draw the tick box for.
    KVColoredCheckbox tick ("dummy");
    const float s = (float) height * 0.75f;
    getLookAndFeel().drawTickBox (g, tick, (float) (getRowHeight() + 5) - s, ((float) height - s) * 0.5f, s, s,
                                  listEnabled ? enabled : true, listEnabled, true, false);

    // The tick column ends here, and clickRow tests the same getRowHeight() + 5, so change both
    // together. In a row 22 high the column is 27 wide and the 16.5 box sits against its right
    // edge, from 10.5 to 27.
    const int x = getRowHeight() + 5;
    g.setFont ((float) height * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId).withMultipliedAlpha (listEnabled ? 1.0f : 0.2f));
    g.drawText (name, x, 0, width - x - 2, height, juce::Justification::centredLeft, true);

    if (clockSupport != nullptr && ! isLocalPort (name))
    {
        const bool lit = isClockLit (row);
        // A throwaway button that carries size, toggle state and text colours into the
        // look-and-feel calls; it is never added to the list.
        juce::TextButton indicator ("Rx Clock");
        indicator.setSize (clockColumnWidth, height - 4);
        indicator.setToggleState (lit, juce::dontSendNotification);
        indicator.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        indicator.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffc0c0c0));

        auto colour = lit ? juce::Colour (0xff4682b4) : juce::Colour (0xff555555);
        if (lit)
            if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->getHippyMode())
                colour = makeRandomColour (150, 240);

        // The button draws from its own 0,0, so the origin moves to the right-hand column, and the
        // saved state puts it back afterwards.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (width - clockColumnWidth, 2);
        getLookAndFeel().drawButtonBackground (g, indicator, colour, false, lit);
        getLookAndFeel().drawButtonText (g, indicator, false, lit);
    }
}

void MidiSelectorListBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    // Only an output list can get here, since an input list holds at least the local port.
    if (deviceNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

// The owner is told which port to flip, not the new state. Rows outside the list, such as the -1
// of a return key press with nothing selected, change nothing.
void MidiSelectorListBox::toggleRow (int row)
{
    if (juce::isPositiveAndBelow (row, deviceNames.size()))
        owner->setMidiDeviceEnabled (deviceNames[row], isInput);
    repaint();
}

void MidiSelectorListBox::clickRow (int row, int x)
{
    if (! isEnabled())
        return;

    selectRow (row);

    if (x < getRowHeight() + 5)
    {
        toggleRow (row);
        return;
    }

    const auto name = deviceNames[row];
    const int rowWidth = getVisibleRowWidth();

    // The strict comparison makes the column start one pixel in: with a row 300 wide, x = 229 is
    // the first that counts. Disabled ports and the local port give no message.
    if (! isLocalPort (name) && clockSupport != nullptr && owner->isMidiDeviceEnabled (name, isInput)
         && rowWidth - clockColumnWidth < x)
        warnWithDontShowAgain ("UseRigManagerToAdjustMidiClock", "MIDI Clock Support",
                               "Use the Rig Manager to change whether this device should respond to incoming MIDI Clock messages.");
}

void MidiSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Uses the point where the press began, so a slight drag before release still counts for the
    // column that was pressed.
    clickRow (row, juce::roundToInt (e.mouseDownPosition.x));
}

void MidiSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)   { toggleRow (row); }
void MidiSelectorListBox::returnKeyPressed (int lastRowSelected)                         { toggleRow (lastRowSelected); }
