/*
 * Connects the transport controls to the processor's parameters in both directions. Clicks, fader
 * moves and typed decibels write parameters through trigger, toggle, playClicked and setGain;
 * timerCallback reads them back and sets the controls without notification, so a refresh never
 * comes back as a new edit. The parameters hold the state, which lets changes made elsewhere show
 * up on the next tick. Separately, a change message from the position broadcaster centres the
 * shared view range on the play position.
 */
#include "internalplugins/streamingplayer/editor/ComponentTransport.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

using P = StreamingAudioFilePlayerProcessor;

namespace
{
    // Null when the parameter at that index is not a float parameter; both callers check for it.
    juce::AudioParameterFloat* volumeOf (P& processor)
    {
        return dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[P::volumeParameter]);
    }
}

/** The volume fader: a thin groove with an orange fill and a drawn thumb. */
class ComponentTransport::FaderLook : public juce::LookAndFeel_V4
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& s) override
    {
        juce::Slider::SliderLayout layout;
        // The thumb reaches 8 pixels either side of its position, so the 10 pixel inset keeps it
        // inside the component at both ends. A 254 pixel fader gets a 234 pixel groove from x 10
        // to 244, which puts 0 dB at 10 + 234 * 72 / 78 = 226. The text box bounds stay empty, as
        // the slider has none.
        layout.sliderBounds = s.getLocalBounds().reduced (10, 0);
        return layout;
    }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float position, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override
    {
        // Everything is centred on this line: at a height of 32 it is 16, with the groove from 13
        // to 19, the fill from 14 to 18 and the thumb from 4 to 28.
        const float cy = (float) y + (float) h * 0.5f;
        g.setColour (juce::Colour (0xff161616));
        g.fillRoundedRectangle ((float) x, cy - 3.0f, (float) w, 6.0f, 3.0f);
        g.setColour (juce::Colour (0xffffb420));
        g.fillRoundedRectangle ((float) x, cy - 2.0f, position - (float) x, 4.0f, 2.0f);
        const juce::Rectangle<float> thumb (position - 8.0f, cy - 12.0f, 16.0f, 24.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff707070), thumb.getCentreX(), thumb.getY(),
                                                 juce::Colour (0xff404040), thumb.getCentreX(), thumb.getBottom(), false));
        g.fillRoundedRectangle (thumb, 3.0f);
        g.setColour (juce::Colour (0xffffb420));
        g.fillRect (thumb.getCentreX() - 0.5f, thumb.getY() + 4.0f, 1.0f, thumb.getHeight() - 8.0f);
    }
};

// The meter is declared before the processor reference and so is built first; its arguments must
// come from p, not from the member.
ComponentTransport::ComponentTransport (P& p, WaveformViewRange& range)
    : vuMeter (p.levelLeft, p.levelRight, p.clipLeft, p.clipRight), processor (p), viewRange (range)
{
    buttonLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::transport);
    faderLook = std::make_unique<FaderLook>();
    labelLook = std::make_unique<StreamingLabelLookAndFeel> (StreamingLabelLookAndFeel::Style::dbVolume);

    // One row for each button. A trigger row only raises its parameter, the other rows flip
    // theirs, and play is wired separately below. The component ID is what findButton looks for.
    const struct { juce::TextButton* button; const char* id; const char* text; const char* tip; int parameter; bool trigger; } buttons[] = {
        { &rewindButton, "rewind", "Rewind", "Rewind 10 seconds - hold Shift to rewind to the beginning", P::rewindParameter, true },
        { &previousTrackButton, "previousTrack", "Go to Previous Track", "Go to Previous Track", P::previousTrackParameter, true },
        { &previousTriggerButton, "previousTrigger", "Go to Previous Marker", "Go to Previous Marker", P::previousMarkerParameter, true },
        { &playButton, "playButton", "Play", "Play/Stop audio file", P::playParameter, false },
        { &fastForwardButton, "fastForward", "fastForward", "Fast Forward 10 seconds", P::forwardParameter, true },
        { &nextTrackButton, "nextTrack", "Go to Next Track", "Go to Next Track", P::nextTrackParameter, true },
        { &nextTriggerButton, "nextTrigger", "Go to Next Marker", "Go to Next Marker", P::nextMarkerParameter, true },
        { &muteButton, "mute", "Mute", "Mute", P::muteParameter, false },
        { &loopButton, "loop", "Is Loop", "Play Loop", P::loopParameter, false },
        { &autoplayButton, "autoplay", "AutoPlay", "Auto Play Next Track", P::autoPlayNextParameter, false },
        { &syncButton, "sync", "Sync", "Sync with host", P::hostSyncParameter, false },
    };

    for (auto& b : buttons)
    {
        // Copied out of the row because the click handlers outlive this table, which ends with the
        // constructor; capturing b itself would leave them with a dangling reference.
        auto* button = b.button;
        const int parameter = b.parameter;
        button->setComponentID (b.id);
        button->setButtonText (b.text);
        button->setTooltip (b.tip);
        button->setLookAndFeel (buttonLook.get());

        if (b.trigger)
        {
            button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            button->onClick = [this, parameter] { trigger (parameter); };
        }
        else if (button != &playButton)
        {
            button->onClick = [this, parameter, button] { toggle (parameter, *button); };
        }

        addAndMakeVisible (button);
    }

    playButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    playButton.onClick = [this] { playClicked(); };

    globalVolumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The fader works in decibels with no step, while the parameter holds a linear gain: -6 dB
    // becomes 10^(-6/20), about 0.501, and the top of 6 dB about 1.995.
    globalVolumeSlider.setRange (-72.0, 6.0, 0.0);
    globalVolumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    globalVolumeSlider.setDoubleClickReturnValue (true, 0.0);
    globalVolumeSlider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    globalVolumeSlider.setLookAndFeel (faderLook.get());
    globalVolumeSlider.setTooltip ("Volume");
    globalVolumeSlider.onValueChange = [this] { setGain (std::pow (10.0, globalVolumeSlider.getValue() / 20.0)); };
    addAndMakeVisible (globalVolumeSlider);

    globalVolumeLabel.setComponentID ("globalVolumeLabel");
    globalVolumeLabel.setFont (StreamingLabelLookAndFeel::font (14.0f));
    globalVolumeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffb420));
    globalVolumeLabel.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffb420));
    globalVolumeLabel.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffc8c8bc));
    // One click opens the editor, and losing the focus keeps the typed text, so clicking elsewhere
    // also applies it through onTextChange.
    globalVolumeLabel.setEditable (true, true, false);
    globalVolumeLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    globalVolumeLabel.setLookAndFeel (labelLook.get());
    globalVolumeLabel.onTextChange = [this] { setGain (decibelTextToGain (globalVolumeLabel.getText())); };
    addAndMakeVisible (globalVolumeLabel);
    addAndMakeVisible (vuMeter);

    processor.positionBroadcaster.addChangeListener (this);
    // Run once by hand so that the controls show the parameters before the first tick. It needs
    // the slider's range and the label already set up.
    timerCallback();
    startTimer (33);
}

ComponentTransport::~ComponentTransport()
{
    // The broadcaster belongs to the processor, which outlives this panel, so it must not keep a
    // pointer to it. The looks are then released because they are destroyed before the controls
    // that use them.
    processor.positionBroadcaster.removeChangeListener (this);

    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

// Searches the direct children only. The volume label has an ID too, but the cast turns it into
// null.
juce::TextButton* ComponentTransport::findButton (const juce::String& id)
{
    for (auto* c : getChildren())
        if (c->getComponentID() == id)
            return dynamic_cast<juce::TextButton*> (c);

    return nullptr;
}

void ComponentTransport::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colour (0xff202020));
    g.drawRect (getLocalBounds(), 5);
}

void ComponentTransport::resized()
{
    const int w = getWidth();

    // The step buttons stand in a column of three either side of play, the switches in
    // a column of four right of them, as wide as the panel leaves.
    juce::Button* const back[] = { &rewindButton, &previousTrackButton, &previousTriggerButton };
    juce::Button* const ahead[] = { &fastForwardButton, &nextTrackButton, &nextTriggerButton };
    juce::Button* const switches[] = { &muteButton, &loopButton, &autoplayButton, &syncButton };
    // The rows are 33 or 34 pixels apart, so the fourth switch ends at 134, level with the step
    // buttons and play, which end at 135.
    const int switchY[] = { 5, 38, 72, 106 };

    for (int i = 0; i < 3; ++i)
    {
        back[i]->setBounds (5, 5 + 45 * i, 60, 40);
        ahead[i]->setBounds (205, 5 + 45 * i, 60, 40);
    }

    for (int i = 0; i < 4; ++i)
        switches[i]->setBounds (270, switchY[i], w - 275, 28);

    playButton.setBounds (70, 5, 130, 130);
    vuMeter.setBounds (7, 145, 320, 43);
    globalVolumeSlider.setBounds (27, 200, 254, 32);
    globalVolumeLabel.setBounds (281, 203, w - 284, 27);
}

void ComponentTransport::playClicked()
{
    // Without a current track, play is forced off and the button stays enabled, since no start is
    // pending.
    if (processor.getTrackList().getCurrentTrack() == nullptr)
    {
        processor.setParameterByIndex (P::playParameter, 0.0f);
        return;
    }

    playButton.setEnabled (false);

    // Shift moves the position to the start before the play parameter changes, whether the click
    // starts or stops playback.
    if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        processor.setPlayPosition (0.0f, false);

    processor.setParameterByIndex (P::playParameter, processor.getParameterValue (P::playParameter) < 0.5f ? 1.0f : 0.0f);
}

// Raises the parameter and never lowers it here; a click while it still reads 0.5 or more does
// nothing.
void ComponentTransport::trigger (int parameter)
{
    if (processor.getParameterValue (parameter) < 0.5f)
        processor.setParameterByIndex (parameter, 1.0f);
}

void ComponentTransport::toggle (int parameter, juce::Button& button)
{
    processor.setParameterByIndex (parameter, processor.getParameterValue (parameter) >= 0.5f ? 0.0f : 1.0f);
    // Reads the parameter again instead of assuming the flip took effect, so the button shows the
    // value the processor really holds.
    button.setToggleState (processor.getParameterValue (parameter) >= 0.5f, juce::dontSendNotification);
}

void ComponentTransport::setGain (double gain)
{
    if (auto* volume = volumeOf (processor))
    {
        const float normalised = volume->convertTo0to1 ((float) gain);

        // Skips the host notification when nothing changes. Both sides are normalised values; the
        // cast to the base class is needed because AudioParameterFloat keeps its getValue private.
        if (normalised != static_cast<juce::AudioProcessorParameter*> (volume)->getValue())
            volume->setValueNotifyingHost (normalised);
    }
}

void ComponentTransport::timerCallback()
{
    const auto* volume = volumeOf (processor);
    const double gain = volume != nullptr ? (double) volume->get() : 1.0;

    // A fader being dragged and a label being edited are left alone, or the refresh would pull
    // them from under the user. A gain of 0 gives minus infinity here, which the slider limits to
    // -72.
    if (! globalVolumeSlider.isMouseButtonDown())
        globalVolumeSlider.setValue (20.0 * std::log10 (gain), juce::dontSendNotification);

    if (! globalVolumeLabel.isBeingEdited())
        globalVolumeLabel.setText (gainToDecibelText (gain), juce::dontSendNotification);

    auto on = [this] (int index) { return processor.getParameterValue (index) >= 0.5f; };
    loopButton.setToggleState (on (P::loopParameter), juce::dontSendNotification);
    muteButton.setToggleState (on (P::muteParameter), juce::dontSendNotification);
    autoplayButton.setToggleState (on (P::autoPlayNextParameter), juce::dontSendNotification);
    playButton.setToggleState (on (P::playParameter), juce::dontSendNotification);
    syncButton.setToggleState (on (P::hostSyncParameter), juce::dontSendNotification);

    // With host sync on, the buttons that move within a track are disabled; previous and next
    // track stay usable.
    const bool free = ! on (P::hostSyncParameter);

    for (auto* b : { &fastForwardButton, &rewindButton, &nextTriggerButton, &previousTriggerButton })
        b->setEnabled (free);

    // The play button, disabled by a click, comes back when the player's state follows or
    // at the latest on this tick while Sync is off.
    const bool playing = processor.isPlaying();

    if (playing != wasPlaying || free)
        playButton.setEnabled (free);

    // Stored last, because the comparison above needs the value from the previous tick.
    wasPlaying = playing;
}

void ComponentTransport::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.positionBroadcaster)
    {
        const float length = (float) processor.getStreamer().getLengthSeconds();
        viewRange.setCentre ((float) processor.getPositionSeconds(), length);
    }
}
