/*
 * Builds one switch row per entry of a fixed table and turns the picked row into the stored
 * setting and the running detector. The constructor fills the rows, lays them out and shows the
 * stored choice; a click then goes through buttonClicked to algorithmChanged, which reads the
 * switches back. Table position, row position and stored index are the same number throughout.
 */
#include "options/OptionsTapTempo.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "script/vm/TapTempoDetector.h"

namespace
{
struct Algorithm
{
    const char* switchName;
    const char* labelName;
    const char* text;
    const char* tooltip;
};

// The position is what gets stored and passed to setTapTempoAlgorithm, so reordering entries would
// change what an existing setting selects: a stored 3 is the weighted moving average.
const Algorithm algorithms[OptionsTapTempo::numAlgorithms]
{
    { "cbLineFit", "labelLineFit", "Legacy", "The original algorithm" },
    { "cbPoint", "labelPoint", "Instant", "Tempo implied by last two taps" },
    { "cbMovingAverageA", "labelMovingAverageA", "Arithmetic Moving Average", "Average of recent taps" },
    { "cbMovingAverageB", "labelMovingAverageB", "Arithmetic Moving Average (Weighted)", "Average but biased towards more recent taps" },
    { "cbExponentialA", "labelExponentialA", "Exponential Moving Average", "Average but biased exponentially towards more recent taps" },
    { "cbExponentialB", "labelExponentialB", "Exponential Moving Average (Adaptive)", "More responsive to sudden changes in tempo" },
};
} // namespace

OptionsTapTempo::OptionsTapTempo()
{
    OptionsPageLook::styleHeading (heading);
    addAndMakeVisible (heading);
    OptionsPageLook::styleCaption (intro);
    addAndMakeVisible (intro);

    for (auto& a : algorithms)
    {
        auto row = std::make_unique<OptionsSwitchRow> (a.switchName, a.labelName, a.text, a.tooltip);
        // The shared group keeps at most one switch on.
        row->toggle.setRadioGroupId (1);
        row->toggle.addListener (this);
        addAndMakeVisible (row->toggle);
        addAndMakeVisible (row->label);
        rows.push_back (std::move (row));
    }

    // Sizing triggers resized(), which places the rows, so they must exist by now.
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);

    for (auto& row : rows)
        linkLabelToToggle (row->toggle, row->label);

    // The detector runs the first algorithm for an index out of range: so does the page.
    int stored = getAppProperties().getPropertiesFile()->getIntValue (OptionKeys::tapTempoAlgorithm, 0);
    if (! juce::isPositiveAndBelow (stored, numAlgorithms))
        stored = 0;
    // With a notification, buttonClicked would store the index and replace the detector just
    // because the page opened.
    rows[(size_t) stored]->toggle.setToggleState (true, juce::dontSendNotification);
}

OptionsTapTempo::~OptionsTapTempo() = default;

void OptionsTapTempo::buttonClicked (juce::Button* button)
{
    // The switches the radio group turns off report their clicks too.
    for (auto& row : rows)
        if (button == &row->toggle)
        {
            // Only the switch now on acts, so one pick replaces the detector once.
            if (button->getToggleState())
                algorithmChanged();
            return;
        }
}

void OptionsTapTempo::algorithmChanged()
{
    int index = 0;
    for (int i = 0; i < numAlgorithms; ++i)
        if (rows[(size_t) i]->toggle.getToggleState())
        {
            index = i;
            break;
        }

    getAppProperties().getPropertiesFile()->setValue (OptionKeys::tapTempoAlgorithm, index);
    getAppProperties().saveSettingsIfNeeded();
    setTapTempoAlgorithm (index);
}

void OptionsTapTempo::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, heading, 90, getWidth());
}

void OptionsTapTempo::resized()
{
    heading.setBounds (16, 12, 200, 24);
    intro.setBounds (24, 48, getWidth() - 48, 24);

    // Rows are 34 pixels apart, so the sixth starts at 88 + 5 * 34 = 258.
    for (size_t i = 0; i < rows.size(); ++i)
        OptionsPageLook::placeSwitchLine (rows[i]->toggle, rows[i]->label, 24, 88 + (int) i * 34, getWidth() - 48);
}
