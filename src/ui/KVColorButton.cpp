/*
 * Lets the user choose a colour in a call-out box and shows it as a swatch. A press runs clicked,
 * which opens a selector preset to the current colour; its change messages come back through
 * changeListenerCallback, which stores the colour, repaints and tells the button's own listeners.
 * The box owns the selector, so the button keeps just a safe pointer to it.
 */
#include "ui/KVColorButton.h"

KVColorButton::KVColorButton (const juce::String& componentName) : juce::TextButton (componentName)
{
    // The selector opens on the press, without waiting for the release.
    setTriggeredOnMouseDown (true);
}

KVColorButton::~KVColorButton()
{
    // The selector lives in its call-out box and may outlast the button.
    if (auto* selector = openSelector.getComponent())
        selector->removeChangeListener (this);
}

juce::Rectangle<int> KVColorButton::getSwatchArea (int fontHeight) const
{
    // In a button 100 by 60 with a font height of 15 the swatch is 84 by 37 and starts at y 19,
    // exactly where the caption strip ends.
    return { 8, fontHeight + 4, getWidth() - 16, getHeight() - fontHeight - 8 };
}

void KVColorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), isMouseOver, isButtonDown);

    // The caption in the strip above the swatch (centred over the whole button, the
    // swatch would cover it).
    const auto font = look.getTextButtonFont (*this, getHeight());
    const int fontHeight = (int) font.getHeight();
    g.setFont (font);
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (getButtonText(), getCaptionArea (fontHeight), juce::Justification::centred, 1);

    g.setColour (colour);
    g.fillRect (getSwatchArea (fontHeight));
}

juce::Rectangle<int> KVColorButton::getCaptionArea (int fontHeight) const
{
    return { 4, 2, getWidth() - 8, fontHeight + 2 };
}

void KVColorButton::clicked()
{
    auto selector = std::make_unique<juce::ColourSelector> (selectorOptions);
    selector->setName ("Color");
    // Presets silently, so that opening the selector is not announced as a pick.
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0x00000000));
    selector->setColour (juce::ColourSelector::labelTextColourId, juce::Colour (0xfff5f5f5));
    selector->setSize (200, 250);
    selector->addChangeListener (this);
    // Taken before the move below, which empties the unique pointer.
    openSelector = selector.get();

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (selector), getScreenBounds(), nullptr);
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
}

void KVColorButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    if (selector == nullptr)
        return;

    colour = selector->getCurrentColour();

    if ((selectorOptions & juce::ColourSelector::showAlphaChannel) == 0)
        colour = colour.withAlpha ((juce::uint8) 0xff);

    repaint();
    sendChangeMessage();
}
