/*
 * Builds a page from a heading, a fixed note and, on request, one button whose action the caller
 * supplies.
 */
#include "options/OptionsPlaceholderPage.h"

#include "options/OptionsPageLook.h"

OptionsPlaceholderPage::OptionsPlaceholderPage (const juce::String& pageName)
    : heading ("heading", pageName),
      note ("note", "These settings are not available in this version.")
{
    setName (pageName);
    OptionsPageLook::styleHeading (heading);
    note.setFont (OptionsPageLook::captionFont());
    note.setColour (juce::Label::textColourId, juce::Colour (0xffc0c0c0));
    addAndMakeVisible (heading);
    addAndMakeVisible (note);
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsPlaceholderPage::~OptionsPlaceholderPage() = default;

void OptionsPlaceholderPage::paint (juce::Graphics& g)
{
    // The bar grows with the page name but is at least 84 wide: a 50-pixel name gives 84, a
    // 100-pixel name 116.
    const int barWidth = juce::jmax (84, heading.getFont().getStringWidth (heading.getText()) + 16);
    OptionsPageLook::drawHeading (g, heading, barWidth, getWidth());
}

void OptionsPlaceholderPage::resized()
{
    heading.setBounds (16, 12, 400, 24);
    note.setBounds (16, 52, getWidth() - 32, 24);

    // The constructor's setSize() already leads here, before a button can exist.
    if (button != nullptr)
        button->setBounds (16, 92, 200, 24);
}

void OptionsPlaceholderPage::addButton (const juce::String& text, const juce::String& tooltip, std::function<void()> action)
{
    // A second call replaces the first button, which is destroyed and so leaves the page.
    button = std::make_unique<juce::TextButton> (text);
    button->setTooltip (tooltip);
    button->onClick = std::move (action);
    addAndMakeVisible (*button);
    // Called directly because adding a child doesn't change the page's size, so nothing else would
    // place the button.
    resized();
}
