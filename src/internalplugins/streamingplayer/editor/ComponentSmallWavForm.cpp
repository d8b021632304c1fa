#include "internalplugins/streamingplayer/editor/ComponentSmallWavForm.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

ComponentSmallWavForm::ComponentSmallWavForm (StreamingAudioFilePlayerProcessor& p, juce::AudioThumbnailCache& cache)
    : processor (p), thumbnail (500, p.getFormatManager(), cache)
{
    setOpaque (true);
    thumbnail.addChangeListener (this);
}

ComponentSmallWavForm::~ComponentSmallWavForm()
{
    thumbnail.removeChangeListener (this);
}

void ComponentSmallWavForm::setFile (const juce::File& file)
{
    thumbnail.clear();

    if (file.existsAsFile())
        thumbnail.setSource (new juce::FileInputSource (file));

    repaint();
}

void ComponentSmallWavForm::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
    const double length = processor.getStreamer().getLengthSeconds();

    if (thumbnail.getNumChannels() > 0 && length > 0.0)
    {
        g.setColour (juce::Colour (0xff43d996));
        thumbnail.drawChannels (g, { 0, 5, getWidth(), getHeight() - 10 }, 0.0, length, 1.0f);
    }
}
