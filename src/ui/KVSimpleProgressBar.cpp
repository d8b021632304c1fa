/*
 * Stores text and progress and asks for a repaint when either changes; paint then draws both over
 * a darkened background.
 */
#include "ui/KVSimpleProgressBar.h"

KVSimpleProgressBar::KVSimpleProgressBar (juce::Colour complete, juce::Colour inProgress, juce::Colour textCol)
    : completeColour (complete), progressColour (inProgress), textColour (textCol)
{
    // An opaque component must cover its whole area itself. The fillAll in paint does so as long
    // as the bar colours are opaque, since darker keeps the alpha.
    setOpaque (true);
}

KVSimpleProgressBar::~KVSimpleProgressBar() = default;

void KVSimpleProgressBar::setText (const juce::String& newText)
{
    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void KVSimpleProgressBar::setProgress (double newProgress)
{
    if (newProgress == progress)
        return;

    progress = juce::jlimit (0.0, 1.0, newProgress);
    repaint();
}

juce::Colour KVSimpleProgressBar::getBarColour() const
{
    // The threshold is the single-precision 0.9999, so 0.9999 itself counts as complete.
    return progress > (double) 0.9999f ? completeColour : progressColour;
}

void KVSimpleProgressBar::paint (juce::Graphics& g)
{
    const auto c = getBarColour();

    g.fillAll (c.darker (0.4f).darker (0.4f));
    g.setColour (c);
    // The width is cut to whole pixels: 150 pixels at progress 0.333 give 49.
    g.fillRect (0, 0, (int) (getWidth() * progress), getHeight());

    g.setColour (textColour);
    g.setFont ((float) getHeight() * 0.6f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
