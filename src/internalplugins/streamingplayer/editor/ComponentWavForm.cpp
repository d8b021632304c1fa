#include "internalplugins/streamingplayer/editor/ComponentWavForm.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

ComponentWavForm::ComponentWavForm (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range, juce::AudioThumbnailCache& cache)
    : processor (p), viewRange (range), thumbnail (500, p.getFormatManager(), cache)
{
    setOpaque (true);
    thumbnail.addChangeListener (this);
}

ComponentWavForm::~ComponentWavForm()
{
    thumbnail.removeChangeListener (this);
}

void ComponentWavForm::setFile (const juce::File& file)
{
    thumbnail.clear();

    if (file.existsAsFile())
        thumbnail.setSource (new juce::FileInputSource (file));

    repaint();
}

void ComponentWavForm::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff202020));

    if (thumbnail.getNumChannels() > 0)
    {
        g.setColour (juce::Colour (0xff43d996));
        thumbnail.drawChannels (g, { 0, 31, w, h - 36 }, viewRange.getStart(), viewRange.getEnd(), 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xff6d6d6d));
        g.setFont (StreamingLabelLookAndFeel::font (15.0f));
        g.drawFittedText ("No File Loaded", getLocalBounds(), juce::Justification::centred, 1);
    }

    g.setColour (juce::Colour (0xff080808));
    g.fillRect (0, 0, w, 26);
    g.setColour (juce::Colour (0xff0c0b0b));
    g.drawLine (0.0f, 25.0f, (float) w, 25.0f, 2.0f);
}
