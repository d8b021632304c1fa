/*
 * Lists MIDI messages that arrive through addMidiMessage, which only stamps a time and pushes onto
 * a queue, without touching the list. takeQueuedMessages moves the queue into items and
 * sourceNames; a 30 Hz timer calls it and refreshes the rows, and the item getters and clear call
 * it first so that they see what has been received so far. The nested list is its own model and
 * reads the panel's items directly, so a change in their number needs list.updateContent.
 */
#include "ui/MIDIMonitorPanel.h"

#include "base/AppProperties.h"
#include "base/MidiEventIdentity.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/RuntimeFlags.h"
#include "ui/UIToolkitServices.h"

namespace
{
const char* const sysexTip = "Display position of each byte of a sysex message";
const char* const midiOutTip = "Include MIDI Out messages";

void setUpLabel (juce::Label& label, const char* tip)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setTooltip (tip);
}
} // namespace

MIDIMonitorPanel::MIDIMonitorPanel()
{
    btnClear.setName ("btnClear");
    btnClear.addListener (this);
    addAndMakeVisible (btnClear);

    list.setName ("listItems");
    addAndMakeVisible (list);

    for (auto* t : { &tglShowSysexIndices, &tglIncludeMidiOut })
    {
        t->setButtonText ({});
        t->addListener (this);
        addAndMakeVisible (*t);
    }
    tglShowSysexIndices.setTooltip (sysexTip);
    tglIncludeMidiOut.setTooltip (midiOutTip);

    setUpLabel (labelShowSysexIndices, sysexTip);
    setUpLabel (labelIncludeMidiOut, midiOutTip);
    addAndMakeVisible (labelShowSysexIndices);
    addAndMakeVisible (labelIncludeMidiOut);
    linkLabelToToggle (tglShowSysexIndices, labelShowSysexIndices);
    linkLabelToToggle (tglIncludeMidiOut, labelIncludeMidiOut);

    // Only an existing store is read; without one the toggle stays as it is. Not notifying keeps
    // this from reaching buttonClicked and being written back.
    if (auto* store = AppProperties::getInstanceIfCreated())
        if (auto* file = store->getPropertiesFile())
            tglIncludeMidiOut.setToggleState (OptionKeys::readBool (*file, OptionKeys::includeMidiOutMessagesInGlobalMidiMonitor),
                                              juce::dontSendNotification);

    setSize (600, 400);
    startTimerHz (30);
}

MIDIMonitorPanel::~MIDIMonitorPanel()
{
    stopTimer();
}

void MIDIMonitorPanel::addMidiMessage (const juce::String& source, const juce::MidiMessage& message, bool outgoing)
{
    addMidiMessage (source, message.getRawData(), message.getRawDataSize(), outgoing);
}

void MIDIMonitorPanel::addMidiMessage (const juce::String& source, const juce::uint8* data, int size, bool outgoing)
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    double origin = timeOrigin.load();
    if (origin <= 0.0)
    {
        // The first message sets the zero of the time scale. If two threads get here together, one
        // exchange wins and both read back the same origin, so their times are comparable. A
        // message 250 ms after the first is stamped 250.
        timeOrigin.compare_exchange_strong (origin, now);
        origin = timeOrigin.load();
    }

    queue.push (source, data, size, now - origin, outgoing);
}

void MIDIMonitorPanel::takeQueuedMessages()
{
    queue.drain ([this] (const juce::String& source, bool outgoing, juce::MidiMessage&& message)
    {
        // The first row replaces the waiting text drawn across the whole list, so updating that
        // row alone would not be enough.
        if (items.isEmpty())
            needsFullRepaint = true;

        items.add ({ outgoing ? source + " >" : source, std::move (message) });
        // Incoming and outgoing messages of one device count as two names, such as "Synth" and
        // "Synth >", and the source column is sized for the wider.
        sourceNames.addIfNotAlreadyThere (items.getReference (items.size() - 1).source);

        // Dropping a block of the oldest rows avoids shifting the array for each message once it
        // is full. sourceNames keeps the names of dropped rows until clear.
        if (items.size() > maxItems)
            items.removeRange (0, itemsDroppedWhenFull);
    });

    if (const int lost = queue.getNumDropped(); lost > 0)
    {
        DBG ("MIDI monitor: " << lost << " messages arrived faster than they could be listed");
    }
}

void MIDIMonitorPanel::clear()
{
    // Emptying the queue first keeps messages received before the clear from turning up in the
    // cleared list.
    takeQueuedMessages();
    items.clear();
    items.minimiseStorageOverheads();
    sourceNames.clear();

    // Back to the unset state, so the next message starts again at time 0.
    timeOrigin = 0.0;
    list.updateContent();
    list.updateColumns();
    repaint();
}

juce::Array<MIDIMonitorPanel::Item> MIDIMonitorPanel::getItems()
{
    takeQueuedMessages();
    return items;
}

int MIDIMonitorPanel::getNumItems()
{
    takeQueuedMessages();
    return items.size();
}

void MIDIMonitorPanel::setSourceColumnHidden (bool hidden)
{
    list.hideSourceColumn = hidden;
    list.updateColumns();
    list.repaint();
}

juce::String MIDIMonitorPanel::formatHexWithIndices (const juce::MidiMessage& message)
{
    juce::StringArray bytes;
    const auto* data = message.getRawData();

    // Bytes F0 7E give "F0,0    7E,1": two hex digits, then the decimal position.
    for (int i = 0; i < message.getRawDataSize(); ++i)
        bytes.add (juce::String::toHexString ((int) data[i]).paddedLeft ('0', 2).toUpperCase() + "," + juce::String (i));

    return bytes.joinIntoString ("    ");
}

juce::String MIDIMonitorPanel::getRowText (const juce::MidiMessage& message, bool showSysexIndices)
{
    // 0xf0 is the status byte that opens a sysex message; the size is tested first so that an
    // empty message is not read.
    if (showSysexIndices && message.getRawDataSize() > 0 && message.getRawData()[0] == 0xf0)
        return formatHexWithIndices (message);

    return getMidiMessageText (message);
}

juce::StringArray MIDIMonitorPanel::getCopyLines (int row, bool allRows, bool withSources)
{
    takeQueuedMessages();
    juce::StringArray lines;

    // A single row becomes a range of one, and the loop bounds clip it: row -1 or a row past the
    // end gives no lines.
    const int first = allRows ? 0 : row;
    const int last = allRows ? items.size() - 1 : row;

    for (int i = juce::jmax (0, first); i <= last && i < items.size(); ++i)
    {
        const auto& item = items.getReference (i);
        lines.add (withSources ? item.source + " " + item.message.getDescription() : item.message.getDescription());
    }

    return lines;
}

juce::String MIDIMonitorPanel::describeCopy (int lines, bool withSources)
{
    juce::String note;
    note << lines << " MIDI message" << (lines == 1 ? "" : "s")
         << (withSources ? " with source device names" : "") << " copied to clipboard";
    return note;
}

void MIDIMonitorPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MIDIMonitorPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The list ends 62 pixels above the bottom edge, leaving room for the two rows of toggles and
    // the button: at 600 x 400 it covers y 4 to 338.
    btnClear.setBounds (w - 90, h - 39, 78, 24);
    list.setBounds (4, 4, w - 8, h - 66);
    tglShowSysexIndices.setBounds (8, h - 50, 24, 16);
    labelShowSysexIndices.setBounds (40, h - 54, 96, 24);
    tglIncludeMidiOut.setBounds (8, h - 25, 24, 16);
    labelIncludeMidiOut.setBounds (40, h - 29, 80, 24);
}

void MIDIMonitorPanel::timerCallback()
{
    const int before = items.size();
    takeQueuedMessages();

    // needsFullRepaint also catches a first message that another caller took from the queue
    // between two ticks, when the count here does not change.
    if (needsFullRepaint || items.size() != before || items.size() >= maxItems)
        showNewRows();
}

void MIDIMonitorPanel::showNewRows()
{
    list.updateContent();
    // (a new source may widen its column; the first rows past the view bring the
    // scroll bar, which narrows the rows)
    list.updateColumns();

    const int count = items.size();
    if (count >= maxItems || needsFullRepaint)
        repaint();
    needsFullRepaint = false;

    if (count > 0)
    {
        const int lastRow = count - 1;
        const int rowHeight = list.getRowHeight();
        // The viewport's height leaves out the headings. Scrolling to the total row height less
        // this puts the last row at the bottom: 100 rows of 20 pixels in a 300-pixel view start at
        // 1700, and rows that all fit start at 0.
        const int visibleHeight = list.getViewport() != nullptr ? list.getViewport()->getViewHeight() : list.getHeight();

        if (lastRow < list.getRowContainingPosition (0, 0) && list.getRowContainingPosition (0, 0) >= 0)
            list.scrollToEnsureRowIsOnscreen (lastRow);
        else if (lastRow >= list.getRowContainingPosition (0, juce::jmax (0, visibleHeight - rowHeight)))
            list.getVerticalScrollBar().setCurrentRangeStart (juce::jmax (0, count * rowHeight - visibleHeight));
    }
}

void MIDIMonitorPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnClear)
    {
        clear();
    }
    else if (button == &tglShowSysexIndices)
    {
        list.showSysexIndices = tglShowSysexIndices.getToggleState();
        list.repaint();
    }
    else if (button == &tglIncludeMidiOut)
    {
        const bool on = tglIncludeMidiOut.getToggleState();
        RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor = on;

        if (auto* store = AppProperties::getInstanceIfCreated())
        {
            if (auto* file = store->getPropertiesFile())
                file->setValue (OptionKeys::includeMidiOutMessagesInGlobalMidiMonitor, on);
            store->saveSettingsIfNeeded();
        }
    }
}

//==============================================================================
MIDIMonitorPanel::ItemsList::ItemsList (MIDIMonitorPanel& o)
    : juce::ListBox ("listItems", nullptr), owner (o)
{
    setModel (this);
    setOutlineThickness (1);

    auto columns = std::make_unique<Headings>();
    columns->setName ("columnHeadings");
    const int fixed = juce::TableHeaderComponent::visible;
    columns->addColumn ("Time", timeColumn, timeColumnWidth, timeColumnWidth, timeColumnWidth, fixed);
    columns->addColumn ("Source", sourceColumn, 100, 0, -1, fixed);
    columns->addColumn ("Message", messageColumn, 100, 0, -1, fixed);
    columns->setPopupMenuActive (false);
    columns->setSize (100, headingsHeight);
    // The plain pointer is taken before ownership passes to the list box, which deletes the
    // headings.
    headings = columns.get();
    setHeaderComponent (std::move (columns));
}

void MIDIMonitorPanel::ItemsList::Headings::lookAndFeelChanged()
{
    juce::TableHeaderComponent::lookAndFeelChanged();

    // The headings read as the rows do: the list's text on the list's background.
    if (auto* list = findParentComponentOfClass<juce::ListBox>())
    {
        setColour (textColourId, list->findColour (juce::ListBox::textColourId).withAlpha (1.0f));
        setColour (backgroundColourId, list->findColour (juce::ListBox::backgroundColourId));
        setColour (outlineColourId, list->findColour (juce::ListBox::textColourId).withAlpha (0.3f));
    }
}

void MIDIMonitorPanel::ItemsList::resized()
{
    juce::ListBox::resized();
    updateColumns();
}

void MIDIMonitorPanel::ItemsList::updateColumns()
{
    // setOutlineThickness in the constructor calls resized, which gets here before the headings
    // exist.
    if (headings == nullptr)
        return;

    const int rowWidth = getVisibleRowWidth();
    // The same 0.7 font factor and width function as in paintListBoxItem, so headings and row text
    // line up.
    const int source = hideSourceColumn ? 0 : getSourceColumnWidth (rowWidth, (float) getRowHeight() * 0.7f);
    headings->setColumnVisible (sourceColumn, ! hideSourceColumn);
    if (! hideSourceColumn)
        headings->setColumnWidth (sourceColumn, source);
    // The message column takes what is left, at least 1 pixel, and reaches the end of the headings
    // when they are wider than the rows, as beside a scroll bar.
    headings->setColumnWidth (messageColumn, juce::jmax (1, juce::jmax (rowWidth, headings->getWidth()) - timeColumnWidth - source));
}

int MIDIMonitorPanel::ItemsList::getNumRows()
{
    return owner.items.size();
}

void MIDIMonitorPanel::ItemsList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (getNumRows() < 1)
    {
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x3f));
        g.setFont (15.0f);
        g.drawText ("Waiting for MIDI messages", getLocalBounds(), juce::Justification::centred, true);
    }
}

void MIDIMonitorPanel::ItemsList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A row that is no longer in items is painted from a default item instead of reading past the
    // end.
    Item item;
    if (juce::isPositiveAndBelow (row, owner.items.size()))
        item = owner.items.getReference (row);

    const int sourceWidth = hideSourceColumn ? 0 : getSourceColumnWidth (width, (float) height * 0.7f);
    g.setFont ((float) height * 0.7f);

    const auto base = findColour (juce::ListBox::textColourId);
    const auto alpha = juce::jmin (255, juce::roundToInt (base.getAlpha() * (selected ? 1.0 : 0.6)));
    g.setColour (base.withAlpha ((juce::uint8) alpha));

    const auto just = juce::Justification::centredLeft;
    g.drawText (juce::String ((juce::int64) item.message.getTimeStamp()), 2, 0, 70, height, just, true);
    g.drawText (item.source, 74, 0, sourceWidth, height, just, true);

    g.setColour (juce::Colours::white);
    g.drawText (getRowText (item.message, showSysexIndices), 74 + sourceWidth, 0, width - sourceWidth - 74, height, just, true);
}

int MIDIMonitorPanel::ItemsList::getSourceColumnWidth (int rowWidth, float fontHeight) const
{
    const juce::Font font (fontHeight);
    float widest = 0.0f;
    for (auto& name : owner.sourceNames)
        widest = juce::jmax (widest, font.getStringWidthFloat (name));

    const int available = rowWidth - 78;
    // The widest name plus 16 pixels, held between 30 % and 50 % of the space left: for 500
    // pixels, a 180-pixel name gives 196, a 50-pixel one 150 and a 400-pixel one 250. The inner
    // jmax keeps the upper limit from falling below the lower when the row is narrower than 78
    // pixels.
    return juce::jlimit ((int) (available * 0.3), juce::jmax ((int) (available * 0.3), (int) (available * 0.5)),
                         (int) std::ceil (widest) + 16);
}

void MIDIMonitorPanel::ItemsList::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    // The keys held with the click itself: a quick Shift or Alt may be released before
    // the click's turn comes on a busy message thread.
    const auto mods = event.mods;
    // Shift copies every row instead of the clicked one, and Alt puts the source name before each
    // message.
    const bool withSources = mods.isAltDown();
    const auto lines = owner.getCopyLines (row, mods.isShiftDown(), withSources);

    juce::SystemClipboard::copyTextToClipboard (lines.joinIntoString ("\n"));

    if (auto& show = UIToolkitServices::get().showStatusMessage)
        show (describeCopy (lines.size(), withSources), false);
}
