/*
 * Gives the option pages their common fonts, colours and line layout through free functions that
 * keep no state. A page styles and shows its headings once while it is built, then calls
 * drawHeading() from its own paint() so that the bar lies beneath the label.
 */
#include "options/OptionsPageLook.h"

#include "base/AppProperties.h"
#include "ui/ColourHelpers.h"

namespace OptionsPageLook
{

juce::Font captionFont()
{
    return juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular");
}

void styleCaption (juce::Label& label, const juce::String& tooltip)
{
    label.setFont (captionFont());
    label.setJustificationType (juce::Justification::centredLeft);
    label.setTooltip (tooltip);
}

void styleHeading (juce::Label& heading)
{
    heading.setFont (captionFont());
    heading.setColour (juce::Label::textColourId, headingText);
    heading.setJustificationType (juce::Justification::centredLeft);
}

void drawHeading (juce::Graphics& g, const juce::Label& heading, int barWidth, int width)
{
    auto colour = steelBlue;

    // The store is only looked up, never created by painting; without one the bar stays steel
    // blue. In this mode each repaint picks a new colour.
    if (auto* store = AppProperties::getInstanceIfCreated(); store != nullptr && store->getHippyMode())
        colour = makeRandomColour (150, 240);

    const auto b = heading.getBounds();
    g.setColour (colour);
    // For a heading at (16, 10) sized 160 x 24 the bar starts at x 12 and covers y 12 to 32, and
    // the rule lies at y 35.
    g.fillRoundedRectangle ((float) b.getX() - 4.0f, (float) b.getCentreY() - 10.0f, (float) barWidth, 20.0f, 2.0f);
    g.fillRect (0, b.getBottom() + 1, width, 1);
}

void showHeadings (juce::Component& page, std::initializer_list<juce::Label*> headings)
{
    for (auto* heading : headings)
    {
        styleHeading (*heading);
        page.addAndMakeVisible (*heading);
    }
}

void showButtons (juce::Component& page, std::initializer_list<juce::Button*> buttons, juce::Button::Listener* listener)
{
    for (auto* b : buttons)
    {
        b->addListener (listener);
        page.addAndMakeVisible (*b);
    }
}

void placeSwitchLine (juce::Component& toggle, juce::Component& caption, int x, int y, int width)
{
    toggle.setBounds (x, y, 40, 22);
    // One pixel higher and two taller than the switch, so both share a vertical centre. The width
    // is held at 0 or more when the line is narrower than the switch and its gap.
    caption.setBounds (x + 48, y - 1, juce::jmax (0, width - 48), 24);
}

} // namespace OptionsPageLook
