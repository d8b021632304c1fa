#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text button that can also carry a picture, optionally a second picture for its
    "on" state. The owner sets the members directly (setImage for the picture).

    The look-and-feel draws the button's face through drawContent(), which places the
    picture and the text: a square of side (font height, minus 2 when there is text)
    minus imageSizeReduction, vertically centred; alone it is centred horizontally,
    with text it stands at the left (or right) edge and the text follows it.

    Threads: message thread.
*/
class KVButton : public juce::TextButton
{
public:
    explicit KVButton (const juce::String& componentName);
    ~KVButton() override;

    /** Takes ownership of the picture (may be null) and deletes the previous one. */
    void setImage (juce::Drawable* newImage);

    /** The picture for the current toggle state: imageWhenOn while on (when set), else image. */
    juce::Drawable* getCurrentImage() const noexcept;

    /** Draws the picture and the text in the text-button font of the given height. */
    void drawContent (juce::Graphics& g, const juce::Font& textButtonFont, juce::Colour textColour);

    /** The picture's square for a text-button font height (the rule above). */
    juce::Rectangle<int> getImageArea (float fontHeight) const;

    std::unique_ptr<juce::Drawable> image;          ///< shown on the button
    std::unique_ptr<juce::Drawable> imageWhenOn;    ///< shown while on; null: image in both states
    int imageSizeReduction = 0;                     ///< pixels off the side (negative enlarges)
    bool imageOnRight = false;                      ///< picture at the right end

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVButton)
};
