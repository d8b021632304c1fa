// The audio mixer's editor: strips for every size (with screenshots), exclusive solo,
// the input-mode button, renaming, and changes from elsewhere reaching the strips.
#include "internalplugins/AudioMixerChannelComponent.h"
#include "internalplugins/AudioMixerEditor.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/MixerLaws.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace kvtest;
using namespace uitest;

namespace
{
    // Parameters lie strip after strip, so a strip's parameter is found at K * strip + kind. K +
    // solo is the solo of strip 1, and a bare kind such as mute belongs to strip 0.
    constexpr int K = AudioMixerProcessor::kindsPerStrip;

    // The caller owns the returned editor, which keeps a reference to the mixer. The mixer must
    // therefore be declared first, so that it is destroyed last.
    std::unique_ptr<AudioMixerEditor> editorOf (AudioMixerProcessor& mixer)
    {
        return std::unique_ptr<AudioMixerEditor> (dynamic_cast<AudioMixerEditor*> (mixer.createEditor()));
    }
}

TEST (AudioMixerEditor, EverySizeShowsOneStripPerStrip)
{
    SystemLook look;

    // The variants 0 to 5 give 4, 8, 2, 10, 12 and 16 strips, so both narrow and wide editors come
    // up.
    for (int variant = 0; variant < 6; ++variant)
    {
        AudioMixerProcessor mixer (variant);
        mixer.prepareToPlay (48000.0, 256);
        const int n = mixer.getNumStrips();

        // Something to see: a label, a solo, a mute, a panned strip and levels.
        mixer.setChannelName (0, "Vocals");
        // Strip 1 is soloed while strip 0 is only muted, which makes strip 1 the one to look at
        // for a level further down.
        mixer.setParameterValue (K + AudioMixerProcessor::solo, 1.0f);
        mixer.setParameterValue (AudioMixerProcessor::mute, 1.0f);
        mixer.setParameterValue (AudioMixerProcessor::volume, 0.4f);
        mixer.setParameterValue (K + AudioMixerProcessor::balance, 0.8f);

        auto editor = editorOf (mixer);
        ASSERT_NE (editor, nullptr);
        // A strip is 106 pixels wide: 4 strips need 424, 16 need 1696. Past the widest editor the
        // width stops growing, and the height gains the scroll bar's thickness on top of the usual
        // 400.
        const bool fits = 106 * n <= AudioMixerEditor::getWidestEditor();
        EXPECT_EQ (editor->getWidth(), fits ? 106 * n : AudioMixerEditor::getWidestEditor());
        EXPECT_EQ (editor->getHeight(), 400 + (fits ? 0 : editor->getViewport().getScrollBarThickness()))
            << "strips wider than the screen scroll sideways";
        // The content inside the viewport keeps its full width even when the window is capped.
        EXPECT_EQ (editor->getViewport().getViewedComponent()->getWidth(), 106 * n);
        ASSERT_EQ (editor->getNumStrips(), n);

        for (int i = 0; i < n; ++i)
        {
            auto* strip = editor->getStrip (i);
            // Labels count channels from 1, so strip 3 reads "7-8".
            EXPECT_EQ (strip->getNumberLabel().getText(), juce::String (2 * i + 1) + "-" + juce::String (2 * i + 2));
            EXPECT_EQ (strip->getX(), 106 * i);
            EXPECT_EQ (strip->getOutputChoice().getNumItems(), n);
        }

        // These values were set before the editor existed, so the strips must have read them from
        // the mixer as they were built.
        EXPECT_TRUE (editor->getStrip (1)->getSoloButton().getToggleState());
        EXPECT_TRUE (editor->getStrip (0)->getMuteButton().getToggleState());
        EXPECT_NEAR (editor->getStrip (0)->getFader().getWidgetValue(), 0.4f, 1.0e-5f);

        juce::AudioBuffer<float> buffer (2 * n, 256);
        for (int c = 0; c < 2 * n; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 256);
        juce::MidiBuffer midi;
        mixer.processBlock (buffer, midi);
        // The meters are refreshed by hand, as no message loop runs here. One block is enough
        // because the check only asks for a level above zero.
        editor->updateMeters();
        EXPECT_GT (editor->getStrip (1)->getLeftMeter().getWidgetValue(), 0.0f);

        const auto file = saveScreenshot (*editor, "audio-mixer-editor-" + juce::String (2 * n) + "ch");
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (showsDetail (snapshotOf (*editor)));
    }
}

TEST (AudioMixerEditor, AltClickSolosOneStripOnly)
{
    AudioMixerProcessor mixer (0);
    auto editor = editorOf (mixer);
    mixer.setParameterValue (AudioMixerProcessor::solo, 1.0f);
    mixer.setParameterValue (2 * K + AudioMixerProcessor::solo, 1.0f);

    // The argument stands for the Alt key. Strips 0 and 2 were soloed before, and both must give
    // way to strip 1.
    editor->getStrip (1)->clickSolo (true);
    EXPECT_EQ (mixer.getParameterValue (AudioMixerProcessor::solo), 0.0f);
    EXPECT_EQ (mixer.getParameterValue (K + AudioMixerProcessor::solo), 1.0f);
    EXPECT_EQ (mixer.getParameterValue (2 * K + AudioMixerProcessor::solo), 0.0f);
    // The buttons are checked without pumping messages, so a change made on this thread has to
    // show at once.
    EXPECT_TRUE (editor->getStrip (1)->getSoloButton().getToggleState());
    EXPECT_FALSE (editor->getStrip (0)->getSoloButton().getToggleState());

    // Alt-click on the soloed strip clears every solo; a plain click toggles one.
    editor->getStrip (1)->clickSolo (true);
    EXPECT_FALSE (mixer.isAnySoloed());
    click (editor->getStrip (3)->getSoloButton());
    EXPECT_EQ (mixer.getParameterValue (3 * K + AudioMixerProcessor::solo), 1.0f);
    click (editor->getStrip (3)->getMuteButton());
    EXPECT_EQ (mixer.getParameterValue (3 * K + AudioMixerProcessor::mute), 1.0f);
    EXPECT_TRUE (editor->getStrip (3)->getMuteButton().getToggleState());
}

TEST (AudioMixerEditor, TheInputModeButtonSwitchesTheStripToMonoAndPan)
{
    AudioMixerProcessor mixer (2);
    mixer.prepareToPlay (48000.0, 256);
    auto editor = editorOf (mixer);
    auto* strip = editor->getStrip (0);
    EXPECT_FALSE (strip->showsMonoInput());
    EXPECT_EQ (strip->getKnob().getCaption(), "    BALANCE    ");

    strip->toggleInputMode();
    EXPECT_TRUE (strip->showsMonoInput());
    EXPECT_EQ (strip->getKnob().getCaption(), "      PAN      ");
    EXPECT_TRUE (mixer.isMonoInput (0));
    // Prepared again after the mode change, before audio runs in the new mode.
    mixer.prepareToPlay (48000.0, 256);

    // The constant-power pan now applies: a mono input at the centre gives 0.7071 per side.
    juce::AudioBuffer<float> buffer (4, 256);
    buffer.clear();
    // Only channel 0 carries a signal. The rest stays silent because strip 1 also plays into the
    // first output pair by default and would add to the sums below.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 256);
    juce::MidiBuffer midi;
    mixer.processBlock (buffer, midi);
    // Constant power means that the squares of both gains add up to 1, so at the centre each is
    // the square root of 0.5.
    EXPECT_NEAR (buffer.getSample (0, 9), 0.70710677f, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, 9), 0.70710677f, 1.0e-5f);

    strip->toggleInputMode();
    EXPECT_FALSE (mixer.isMonoInput (0));
    EXPECT_EQ (strip->getKnob().getCaption(), "    BALANCE    ");
}

TEST (AudioMixerEditor, RenamingAndChangesFromElsewhereReachTheStrip)
{
    AudioMixerProcessor mixer (0);
    auto editor = editorOf (mixer);
    auto* strip = editor->getStrip (0);

    strip->renameTo ("Vocals");
    EXPECT_EQ (mixer.getChannelName (0), "Vocals");
    // The parameter builds its name from the strip's, so the new label shows there as well.
    EXPECT_EQ (mixer.getParameters()[0]->getName (64), "Vocals volume");
    EXPECT_EQ (strip->getNameLabel().getLabelText(), "Vocals");

    // A widget elsewhere bound to the volume, and the OSC receiver's thread.
    mixer.getParameters()[0]->setValueNotifyingHost (0.25f);
    // Set on the message thread, the value reaches the fader before the call returns.
    EXPECT_NEAR (strip->getFader().getWidgetValue(), 0.25f, 1.0e-5f);

    // With 4 strips the value 1.0 selects the last pair, index 3.
    std::thread osc ([&mixer] { mixer.getParameters()[K + AudioMixerProcessor::output]->setValueNotifyingHost (1.0f); });
    osc.join();
    // A change from another thread reaches the combo through the message loop, hence the wait
    // instead of a direct check.
    EXPECT_TRUE (pumpUntil ([&] { return editor->getStrip (1)->getOutputChoice().getSelectedItemIndex() == 3; }));
    EXPECT_EQ (mixer.getOutputPair (1), 3);

    // Choosing an output in the combo sets the block's pair.
    editor->getStrip (2)->getOutputChoice().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (mixer.getOutputPair (2), 1);

    // A closed editor is never touched by updates posted before it closed.
    std::thread late ([&mixer] { mixer.getParameters()[0]->setValueNotifyingHost (0.9f); });
    // The order matters: the join makes sure the change was made while the editor was open, the
    // reset deletes the editor before any message is handled, and the pump then lets whatever is
    // pending run.
    late.join();
    editor.reset();
    pump (50);
    // The mixer must also have forgotten its editor.
    EXPECT_EQ (mixer.getOpenEditor(), nullptr);
}
