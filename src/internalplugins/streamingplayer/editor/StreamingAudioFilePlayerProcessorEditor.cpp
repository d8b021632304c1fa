/*
 * Builds the editor's views around one shared view range, lays them out on a fixed grid in which
 * extra width goes to the waveform and the tabs, and detaches itself from the player on
 * destruction. The constructor adds children first and sets the size last, because that triggers
 * the first layout.
 */
#include "internalplugins/streamingplayer/editor/StreamingAudioFilePlayerProcessorEditor.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"

StreamingAudioFilePlayerProcessorEditor::StreamingAudioFilePlayerProcessorEditor (StreamingAudioFilePlayerProcessor& p)
    : juce::AudioProcessorEditor (p),
      player (p),
      trackListView (p, viewRange),
      markerListView (p),
      trackListHeader (p.getTrackList(), trackListView.listBox),
      markerListHeader (p.getTrackList(), markerListView.listBox),
      transport (p, viewRange),
      tabs (p, trackListHeader, markerListHeader),
      waveform (p, viewRange)
{
    tabs.addTab ("FILE LIST VIEW", juce::Colour (0xff202020), &trackListView, false);
    tabs.addTab ("MARKER LIST VIEW", juce::Colour (0xff202020), &markerListView, false);
    tabs.setCurrentTabIndex (0);

    addAndMakeVisible (tabs);
    addChildComponent (markerListHeader);
    addAndMakeVisible (trackListHeader);
    addAndMakeVisible (transport);
    addAndMakeVisible (waveform);

    waveform.overlay.onMarkerPressed = [this] { showMarkerList(); };

    // The change message is delivered asynchronously, after this constructor returns, so listeners
    // are called with the editor fully built.
    if (p.getTrackList().getCurrentTrack() != nullptr)
        p.getTrackList().changeBroadcaster.sendChangeMessage();

    StreamingLabelLookAndFeel::prepareGlyphs();
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (minimumWidth, minimumHeight);
}

StreamingAudioFilePlayerProcessorEditor::~StreamingAudioFilePlayerProcessorEditor()
{
    // The processor must drop its pointer to this editor before the base class destructor runs.
    player.editorBeingDeleted (this);
    tabs.clearTabs();
}

void StreamingAudioFilePlayerProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff080808));
}

void StreamingAudioFilePlayerProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    waveform.setBounds (0, 0, w, 260);
    tabs.setBounds (0, 265, w - 335, h - 265);
    // Both headers end at w - 335, the right edge of the tabs, and lie over the tab bar. At w =
    // 1000 they start at 490 and 560 and end at 665.
    trackListHeader.setBounds (w - 510, 265, 175, 30);
    markerListHeader.setBounds (w - 440, 265, 105, 30);
    transport.setBounds (w - 330, 265, 330, h - 265);

    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);
}
