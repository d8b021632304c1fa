// The audio mixer functions of a rackspace script: the strip count, reading a strip's
// name, the range check, and a rename that reaches the block and its open editor.
#include "ScriptOwnerHarness.h"
#include "ScriptThreadWait.h"
#include "MessagePump.h"
#include "../engine/EngineTestEnvironment.h"
#include "../engine/RackSpaceScriptFixture.h"
#include "internalplugins/AudioMixerChannelComponent.h"
#include "internalplugins/AudioMixerEditor.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "widgets/VantorLabel.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    // One mixer block in a rackspace of its own engine, built anew for each test, so a strip
    // renamed in one test keeps its default name in the next.
    struct MixerRack
    {
        MixerRack (const juce::String& blockName)
            : rack (*env.gig->getRackspace (env.gig->addNewRackspace ("Mixing", false)))
        {
            id = (juce::uint32) rack.addPlugin (internalDescription (blockName));
            // The handle name has to equal the variable name that run() declares, "var mixer :
            // AudioMixerBlock", because that name is what ties the script's variable to this
            // block.
            rack.blockNames().setNodeHandleName (id, "mixer");
            rack.blockNames().setNodeKVScriptEnabled (id, true);
        }

        // Gives null when the node holds another kind of processor, so a test that depends on the
        // block checks the pointer first.
        AudioMixerProcessor* mixer() { return dynamic_cast<AudioMixerProcessor*> (rack.getProcessorForNode (id)); }

        /** Runs the body in the script's Initialization; what it printed, and the log. */
        juce::String run (const juce::String& body)
        {
            // The capture has to exist before the compile, since Initialization prints from the
            // script thread. Waiting for that thread before reading the lines keeps late output
            // from being missed.
            ScriptLogCapture capture;
            const auto result = compileRackspaceScript (rack, "var mixer : AudioMixerBlock\nvar n : Integer\nvar s : String\n"
                                                              "Initialization\n" + body + "\nEnd\n");
            EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
            waitForScriptThread();
            return capture.getLines().joinIntoString ("\n");
        }

        // Declared before rack, because members are initialised in declaration order and the
        // reference is obtained from env.
        EngineTestEnvironment env;
        RackSpace& rack;
        juce::uint32 id = 0;
    };
}

TEST (AudioMixerFunctions, CountAndNamesOfTheStrips)
{
    // Sixteen channels make eight stereo strips with indices 0 to 7. Strip 7 is therefore the last
    // valid one, named "Channel 15-16", and index 8 is the first out of range.
    MixerRack r ("Audio Mixer (16ch)");
    ASSERT_NE (r.mixer(), nullptr);
    r.mixer()->setChannelName (0, "Vocals");

    const auto log = r.run ("n = AudioMixer_GetNumberOfChannelStrips(mixer)\nPrint(n)\n"
                            "s = AudioMixer_GetChannelStripName(mixer, 0)\nPrint(s)\n"
                            "Print(AudioMixer_GetChannelStripName(mixer, 7))\n"
                            "s = AudioMixer_GetChannelStripName(mixer, 8)\nPrint(\"after\")");
    // The printed values are compared as whole lines, so "8" can't be satisfied by a digit inside
    // other text. The range error is searched for as a substring, since its line may hold more
    // than that text.
    const auto lines = juce::StringArray::fromLines (log);
    EXPECT_TRUE (lines.contains ("8")) << log;
    EXPECT_TRUE (lines.contains ("Vocals")) << log;
    EXPECT_TRUE (lines.contains ("Channel 15-16")) << log;
    EXPECT_FALSE (lines.contains ("after")) << log;
    EXPECT_TRUE (log.contains ("Channel strip index out of range")) << log;
}

TEST (AudioMixerFunctions, ANegativeStripStopsTheScript)
{
    MixerRack r ("Audio Mixer (4ch)");
    const auto log = r.run ("AudioMixer_SetChannelStripName(mixer, -1, \"x\")\nPrint(\"after\")");
    EXPECT_TRUE (log.contains ("Channel strip index out of range")) << log;
    EXPECT_FALSE (juce::StringArray::fromLines (log).contains ("after")) << log;
    // The first strip still has its default name, so index -1 was not clamped to 0.
    EXPECT_EQ (r.mixer()->getChannelName (0), "Channel 1-2");
}

TEST (AudioMixerFunctions, ARenameReachesTheBlockAndItsOpenEditor)
{
    MixerRack r ("Audio Mixer (8ch)");
    // The editor is opened before the rename, so the label check below proves that an open editor
    // is updated and not merely filled in when created.
    std::unique_ptr<juce::AudioProcessorEditor> editor (r.mixer()->createEditor());
    auto* mixerEditor = dynamic_cast<AudioMixerEditor*> (editor.get());
    ASSERT_NE (mixerEditor, nullptr);

    r.run ("AudioMixer_SetChannelStripName(mixer, 2, \"Keys\")\nPrint(\"done\")");
    // The rename arrives through the message loop, so the test pumps until the block has the name.
    // The label and parameter name are then read without further pumping and must have changed
    // along with it.
    EXPECT_TRUE (pumpUntil ([&] { return r.mixer()->getChannelName (2) == "Keys"; }));
    EXPECT_EQ (mixerEditor->getStrip (2)->getNameLabel().getLabelText(), "Keys");
    // Parameters lie strip by strip, kindsPerStrip to each, so 2 * kindsPerStrip is the first
    // parameter of strip 2, its volume. The 64 is the maximum length of the name asked for.
    EXPECT_EQ (r.mixer()->getParameters()[2 * AudioMixerProcessor::kindsPerStrip]->getName (64), "Keys volume");
}

TEST (AudioMixerFunctions, ARenameRecaptionsTheMixersWidgetsAndNoOtherBlocks)
{
    MixerRack r ("Audio Mixer (8ch)");
    const auto gainId = (juce::uint32) r.rack.addPlugin (internalDescription ("Gain Control (mono)"));
    ASSERT_GT (gainId, 0u);

    // Puts a knob on the first panel and maps it to one parameter of a node. The panel takes
    // ownership, so the returned pointer is valid only while the widget stays there.
    auto bind = [&] (juce::uint32 node, int parameter)
    {
        auto* w = panelsOf (r.rack).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r.rack, VantorWidget::knob, 0));
        w->setMappedNode (node);
        w->setMappedParameter (parameter);
        return w;
    };

    // A widget on the mixer's third strip, and one on the gain block whose caption a
    // script set (a caption the performer did not override).
    auto* strip = bind (r.id, 2 * AudioMixerProcessor::kindsPerStrip);
    auto* gain = bind (gainId, 0);
    gain->setCaption ("Lead", true);
    ASSERT_EQ (gain->getCaption(), "Lead");

    r.run ("AudioMixer_SetChannelStripName(mixer, 2, \"Keys\")\nPrint(\"done\")");
    ASSERT_TRUE (pumpUntil ([&] { return strip->getCaption() == "Keys volume"; })) << strip->getCaption();
    // The mixer's widget has its new caption by now. The extra pumping gives a wrongly addressed
    // update time to reach the gain widget before its caption is checked.
    pump (50);
    EXPECT_EQ (gain->getCaption(), "Lead") << "the gain block renamed nothing";
}
