#include "ui/KVColorButton.h"

KVColorButton::KVColorButton (const juce::String& componentName) : juce::TextButton (componentName)
{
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
    return { 8, fontHeight + 4, getWidth() - 16, getHeight() - fontHeight - 8 };
}

void KVColorButton::paint (juce::Graphics& g)
{
    juce::TextButton::paint (g);

    const int fontHeight = (int) getLookAndFeel().getTextButtonFont (*this, getHeight()).getHeight();
    g.setColour (colour);
    g.fillRect (getSwatchArea (fontHeight));
}

void KVColorButton::clicked()
{
    auto selector = std::make_unique<juce::ColourSelector> (selectorOptions);
    selector->setName ("Color");
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0x00000000));
    selector->setColour (juce::ColourSelector::labelTextColourId, juce::Colour (0xfff5f5f5));
    selector->setSize (200, 250);
    selector->addChangeListener (this);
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
