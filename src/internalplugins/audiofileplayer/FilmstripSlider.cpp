/*
 * Shows a slider as one frame of an image strip. setFilmstripImage works out the frame geometry,
 * getFrameIndex maps the value to a frame, and paint scales that frame into the slider.
 */
#include "internalplugins/audiofileplayer/FilmstripSlider.h"

FilmstripSlider::FilmstripSlider (const juce::String& name) : juce::Slider (name)
{
}

void FilmstripSlider::setFilmstripImage (const juce::Image& image)
{
    filmstrip = image;

    if (image.isValid())
    {
        numFrames = 100;
        isHorizontalStrip = false;
        frameWidth = image.getWidth();
        // Integer division: rows left over when the height is not a multiple of 100 belong to no
        // frame.
        frameHeight = image.getHeight() / numFrames;
    }
    else
    {
        numFrames = 0;
    }

    repaint();
}

int FilmstripSlider::getFrameIndex() const noexcept
{
    const double range = getMaximum() - getMinimum();

    if (numFrames <= 0 || range <= 0.0)
        return 0;

    // Truncation keeps the last frame for the maximum: in a range of 0 to 100, a value of 50 gives
    // 49.5 and shows frame 49.
    return juce::jlimit (0, numFrames - 1, (int) ((getValue() - getMinimum()) / range * (double) (numFrames - 1)));
}

void FilmstripSlider::paint (juce::Graphics& g)
{
    if (numFrames <= 0 || ! filmstrip.isValid())
        return;

    int width = getWidth(), height = getHeight();

    if (getTextBoxPosition() == juce::Slider::TextBoxBelow)
    {
        // The text box height comes off both sides, so a square slider keeps a square picture.
        width -= getTextBoxHeight();
        height -= getTextBoxHeight();
    }

    const int index = getFrameIndex();

    if (isHorizontalStrip)
        g.drawImage (filmstrip, (getWidth() - width) / 2, 0, width, height, index * frameWidth, 0, frameWidth, frameHeight);
    else
        g.drawImage (filmstrip, 0, 0, width, height, 0, index * frameHeight, frameWidth, frameHeight);
}
