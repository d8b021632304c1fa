/*
 * Holds up to two pictures for a button and draws the current one with the caption. drawContent
 * picks it by toggle state, gets its square from getImageArea and fits the text into the width
 * that is left.
 */
#include "ui/KVButton.h"

// A plain text button takes its name for its caption; this one shows only what its
// owner gives it (most carry a picture alone, and the name would squeeze it).
KVButton::KVButton (const juce::String& componentName) : juce::TextButton (componentName)
{
    setButtonText ({});
}

KVButton::~KVButton()
{
    imageWhenOn.reset();
    image.reset();
}

void KVButton::setImage (juce::Drawable* newImage)
{
    image.reset (newImage);
    repaint();
}

juce::Drawable* KVButton::getCurrentImage() const noexcept
{
    if (getToggleState() && imageWhenOn != nullptr)
        return imageWhenOn.get();

    return image.get();
}

juce::Rectangle<int> KVButton::getImageArea (float fontHeight) const
{
    const bool hasText = getButtonText().isNotEmpty();
    // With a font height of 15, some text and no reduction the side is 13; in a button 25 high,
    // top is then 6.
    const int side = (int) fontHeight - (hasText ? 2 : 0) - imageSizeReduction;
    const int top = (getHeight() - side) / 2;

    if (! hasText)
        return { getWidth() / 2 - side / 2, top, side, side };

    // The margin above the picture doubles as its distance from the side edge.
    return { imageOnRight ? getWidth() - top - side : top, top, side, side };
}

void KVButton::drawContent (juce::Graphics& g, const juce::Font& font, juce::Colour textColour)
{
    auto* picture = getCurrentImage();
    g.setFont (font);
    g.setColour (textColour);

    if (picture == nullptr)
    {
        g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
        return;
    }

    const auto area = getImageArea (font.getHeight());
    picture->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    if (getButtonText().isEmpty())
        return;

    // A picture at the left with x 6 and width 13 makes the text start at 23 and end 2 pixels
    // before the button's right edge.
    const int indent = imageOnRight ? 4 : area.getRight() + 4;
    const int right = imageOnRight ? area.getX() - 2 : getWidth() - 2;
    g.setColour (textColour);
    g.drawFittedText (getButtonText(), indent, 0, right - indent, getHeight(),
                      juce::Justification::centredLeft, 1);
}
