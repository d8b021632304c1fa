/*
 * Lists the audio outputs that can carry the metronome, row r holding outputs 2r and 2r + 1.
 * Painting, hit testing and flipping share that mapping, so they have to change together. A click
 * goes through clickRow() to flipEnablement(), which stores the new bit set, has the background
 * rackspace route again and repaints; painting then reads the ticks back from the stored option.
 */
#include "options/ChannelSelectorListBox.h"

#include "base/AppProperties.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "ui/ColourHelpers.h"
#include "ui/KVColoredCheckbox.h"

ChannelSelectorListBox::ChannelSelectorListBox (EngineContext& engineContext)
    : juce::ListBox ({}, nullptr),
      context (engineContext)
{
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

ChannelSelectorListBox::~ChannelSelectorListBox()
{
    // The model base is destroyed before the ListBox base, so the list has to let go of it here.
    setModel (nullptr);
}

void ChannelSelectorListBox::refresh()
{
    entries.clear();

    const auto names = context.getActiveChannelNames (false);
    const int outputs = context.getNumActiveOutputChannels();

    for (int i = 0; i < outputs; ++i)
        entries.add (i < names.size() && names[i].isNotEmpty() ? names[i] : "Audio out " + juce::String (i + 1));

    // getHighestBit() is -1 when no output is chosen, so nothing is added then. With 2 active
    // outputs and bit 4 set, the entries grow from 2 to 5, which keeps output 5 reachable.
    const int highest = getAppProperties().getMetronomeChannels().getHighestBit();
    while (entries.size() <= highest)
        entries.add ("Audio out " + juce::String (entries.size() + 1) + " (not present)");

    updateContent();
    repaint();
}

bool ChannelSelectorListBox::isChannelEnabled (int channelIndex)
{
    return channelIndex >= 0 && getAppProperties().getMetronomeChannels()[channelIndex];
}

void ChannelSelectorListBox::flipEnablement (int row, bool secondOfPair)
{
    const int channel = row * 2 + (secondOfPair ? 1 : 0);

    // With an odd number of entries the last row has no right half: for 3 entries, row 1 with
    // secondOfPair gives channel 3, which is rejected.
    if (! juce::isPositiveAndBelow (channel, entries.size()))
        return;

    auto& store = getAppProperties();
    auto channels = store.getMetronomeChannels();
    channels.setBit (channel, ! channels[channel]);
    store.setMetronomeChannels (channels);

    if (auto* gig = context.findGig())
        if (auto* background = gig->getBackgroundRackspace())
            background->routeMetronomeToOutputs();

    repaint();
}

// Rounds up, so 5 entries take 3 rows.
int ChannelSelectorListBox::getNumRows()   { return (entries.size() + 1) / 2; }

void ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const float t = tickSize();
    const bool listEnabled = isEnabled();

    auto* store = AppProperties::getInstanceIfCreated();
    const bool hippy = store != nullptr && store->getHippyMode();

    auto drawEntry = [&] (int index, float tickX, float textX, float textWidth)
    {
        // This checkbox is never shown; it only hands the tick colour to the look and feel's
        // drawTickBox().
        KVColoredCheckbox tick ("dummy");
        tick.tickColour = hippy ? makeRandomColour (150, 240) : juce::Colour (0xff4682b4);
        getLookAndFeel().drawTickBox (g, tick, tickX, ((float) height - t) * 0.5f, t, t,
                                      isChannelEnabled (index), listEnabled, true, false);

        g.setFont ((float) height * 0.6f);
        g.setColour (findColour (juce::ListBox::textColourId).withMultipliedAlpha (listEnabled ? 1.0f : 0.2f));
        g.drawText (entries[index], juce::Rectangle<float> (textX, 0.0f, juce::jmax (0.0f, textWidth), (float) height),
                    juce::Justification::centredLeft, true);
    };

    const int left = row * 2;
    if (! juce::isPositiveAndBelow (left, entries.size()))
        return;

    const float half = (float) (width / 2);
    drawEntry (left, 4.0f, t + 8.0f, half - t - 8.0f);

    if (left + 1 < entries.size())
        drawEntry (left + 1, half, half + t + 4.0f, (float) width - half - t - 4.0f);
}

void ChannelSelectorListBox::clickRow (int row, int x)
{
    selectRow (row);

    const float t = tickSize();
    const int half = getVisibleRowWidth() / 2;

    // The hit areas follow the tick positions in paintListBoxItem(). With a row 20 high and 300
    // wide, t is 15: x below 19 hits the left box, 151 to 165 the right one, and the rest only
    // selects the row.
    if ((float) x < t + 4.0f)
        flipEnablement (row, false);
    else if (half < x && (float) x <= (float) half + t)
        flipEnablement (row, true);
}

void ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    clickRow (row, juce::roundToInt (e.mouseDownPosition.x));
}

void ChannelSelectorListBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    if (entries.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}
