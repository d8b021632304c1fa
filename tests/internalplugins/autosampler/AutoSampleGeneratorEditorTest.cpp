// The generator's editor: its values to and from the block, the corrections of wrong
// entries, the tempo-based note length, the preset switches, the audition, Start's
// checks, a whole run started from Start, and screenshots (one with a warning box).
#include "internalplugins/autosampler/AutoSampleGeneratorEditor.h"
#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"
#include "internalplugins/autosampler/AutoSampleRecorderEditor.h"
#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "ui/MultiFieldQueryDialog.h"
#include "MessagePump.h"
#include "QuietProcessor.h"
#include "Screenshot.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvtest;

namespace
{
    /** A sine while a note is held, at velocity / 127. */
    class ToneBlock : public QuietProcessor<InternalPlugin>
    {
    public:
        ToneBlock() : QuietProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}
        const juce::String getName() const override   { return "Test Tone"; }
        bool acceptsMidi() const override              { return true; }
        void releaseScriptBindings() override {}
        void fillInPluginDescription (juce::PluginDescription& d) const override   { d.name = getName(); d.pluginFormatName = formatName; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            for (const auto m : midi)
            {
                // The last message of a block decides the level of the whole block, wherever it
                // lies in it. Anything but a note-on, controllers included, silences the tone;
                // velocity 127 gives level 1.
                level = m.getMessage().isNoteOn() ? m.getMessage().getVelocity() / 127.0f : 0.0f;
                if (m.getMessage().isNoteOn())
                    played.add (m.getMessage().getNoteNumber());
            }

            // The notes end here, so that a block wired behind this one doesn't get them as well.
            midi.clear();

            // The phase moves once per frame, so all channels carry the same signal, and it is
            // kept between blocks so that the sine has no jumps. A step of 0.0576 radians is about
            // 440 Hz at 48 kHz, whatever note is held.
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.0576)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, level * (float) std::sin (phase));
        }

        using InternalPlugin::processBlock;

        juce::Array<int> played;   ///< the notes struck (the test's audio runs on the message thread)

    private:
        double phase = 0.0;
        float level = 0.0f;
    };

    // Runs the engine from the message thread: every tick processes two blocks of 512 frames,
    // about 21 ms of audio at 48 kHz for a 2 ms timer, so runs finish faster than real time. As a
    // timer it also ticks while a click handler pumps messages, which lets onTick act in the
    // middle of a run.
    struct AudioClock : public juce::Timer
    {
        explicit AudioClock (EngineTestEnvironment& e) : env (e)   { startTimer (2); }
        // The timer stops before onTick is destroyed, so no tick can call a function that is gone.
        ~AudioClock() override   { stopTimer(); }
        void timerCallback() override   { env.process (512); env.process (512); if (onTick) onTick(); }
        EngineTestEnvironment& env;
        std::function<void()> onTick;
    };

    // Gives each test a rackspace with one generator in it, its options at their defaults and a
    // sample folder of its own. The rackspace is not active at first: tests that need a run add a
    // recorder, wire it, activate the rackspace and start an AudioClock.
    class GeneratorEditorTest : public ::testing::Test
    {
    protected:
        GeneratorEditorTest()
        {
            folder.createDirectory();
            // The editor keeps these switches and names in the options, so values left there would
            // change what a test starts with.
            for (auto* key : { OptionKeys::decentSamplerGenerateOutput, OptionKeys::decentSamplerPresetFilename,
                               OptionKeys::decentSamplerUseTemplateForFiles, OptionKeys::decentSamplerMergeWithExisting,
                               OptionKeys::decentSamplerTemplateFilename, OptionKeys::decentSamplerChangeRoot })
                env.options.removeValue (key);

            generatorNode = (juce::uint32) rack.addPlugin (internalDescription ("Auto Sampler Generator"));
            // The rackspace owns the block; this pointer is valid only until the block is removed.
            generator = dynamic_cast<AutoSampleGeneratorProcessor*> (rack.getProcessorForNode (generatorNode));
        }

        ~GeneratorEditorTest() override
        {
            // The editor goes first, because it refers to the generator that the rackspace owns.
            // The folder goes last, once the engine no longer runs.
            editor.reset();
            rack.deactivate (true, false);
            folder.deleteRecursively();
        }

        // Call this only while the fixture holds no editor: createEditorIfNeeded returns the one
        // already open, and resetting the pointer to that same object would delete it. Set the
        // block's parameters beforehand if the editor is to show them.
        AutoSampleGeneratorEditorComponent& openEditor()
        {
            editor.reset (dynamic_cast<AutoSampleGeneratorEditor*> (generator->createEditorIfNeeded()));
            pump (250);   // the editor sizes itself after its first timer
            return editor->getComponent();
        }

        uitest::SystemLook look;
        // The order of the members counts: the rackspace is built from the context of env and must
        // be destroyed before it.
        EngineTestEnvironment env { 48000.0, 512 };
        RackSpace rack { env.context(), "Sampling" };
        juce::uint32 generatorNode = 0;
        AutoSampleGeneratorProcessor* generator = nullptr;
        std::unique_ptr<AutoSampleGeneratorEditor> editor;
        // The random part of the name keeps test processes that run at the same time out of each
        // other's files.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kv-autosampler-editor-" + juce::Uuid().toString()) };
    };
}

TEST_F (GeneratorEditorTest, ShowsTheBlocksValuesAndStoresItsOwn)
{
    // The first six values are top note, bottom note, keys per zone, highest velocity, lowest
    // velocity and number of velocity layers; the last three are folder, sample name and prefix.
    generator->setSamplingParameters (84, 48, 2, 120, 10, 5, 1500, 300, 1, "/tmp/s", "Keys", "");
    auto& c = openEditor();

    EXPECT_EQ (editor->getWidth(), 530);
    EXPECT_EQ (editor->getHeight(), 404) << "the options start hidden";
    EXPECT_EQ (c.edtTopNote.getText(), "84");
    EXPECT_EQ (c.labelHighNoteName.getText(), "C5");
    EXPECT_EQ (c.labelLowNoteName.getText(), "C2");
    EXPECT_EQ (c.edtVelocityCount.getText(), "5");
    EXPECT_EQ (c.teSampleName.getText(), "Keys");
    EXPECT_EQ (c.teSamplerFolder.getText(), "/tmp/s");
    EXPECT_FALSE (c.btnCancel.isEnabled());
    EXPECT_FALSE (c.teSamplePrefix.isVisible());

    c.cbShowOptions.triggerClick();
    pump (50);
    EXPECT_EQ (editor->getHeight(), 701);

    // Names take letters only, at most 30.
    c.teSampleName.setText ({}, false);
    // The text goes in as typing does, since setText would bypass the input filter. The
    // underscore, the spaces and the digit are dropped.
    c.teSampleName.insertTextAtCaret ("My_Grand Piano 2");
    EXPECT_EQ (c.teSampleName.getText(), "MyGrandPiano");

    // Both controls change silently, so the block can learn of the new values only when its state
    // is asked for.
    c.edtNoteInterval.setText ("4", juce::dontSendNotification);
    c.cbDirection.setSelectedItemIndex (0, juce::dontSendNotification);
    juce::MemoryBlock state;
    generator->getStateInformation (state);   // the open editor's values go first
    EXPECT_EQ (generator->getSettings().noteInterval, 4);
    EXPECT_EQ (generator->getSettings().sampleName, "MyGrandPiano");
    EXPECT_EQ (generator->getSettings().sampleDirection, 0);
}

TEST_F (GeneratorEditorTest, WrongEntriesArePutRightWithAWarning)
{
    auto& c = openEditor();
    DialogService::ScopedHandler boxes;

    // The bottom note starts at 60, so 50 is too low for the top and is raised to 60.
    c.edtTopNote.setText ("50", juce::sendNotificationSync);
    EXPECT_EQ (c.edtTopNote.getText(), "60");
    EXPECT_EQ (c.labelHighNoteName.getText(), "C3");
    // The top note is 60 by now, so a bottom of 100 comes down to 60: a wrong entry is moved to
    // the other limit, not back to its former value.
    c.edtBottomNote.setText ("100", juce::sendNotificationSync);
    EXPECT_EQ (c.edtBottomNote.getText(), "60");
    // Only the second entry sends a notification, so the pair is checked once: 120 is above 100
    // and becomes 100.
    c.edtHighestVelocity.setText ("100", juce::dontSendNotification);
    c.edtLowestVelocity.setText ("120", juce::sendNotificationSync);
    EXPECT_EQ (c.edtLowestVelocity.getText(), c.edtHighestVelocity.getText());
    // The opposite case: 0 is below the lowest velocity of 100, so the highest is raised to 100.
    c.edtHighestVelocity.setText ("0", juce::sendNotificationSync);
    EXPECT_EQ (c.edtHighestVelocity.getText(), c.edtLowestVelocity.getText());

    // One box for each notified entry; the silent change of the highest velocity adds none.
    ASSERT_EQ (boxes.getRequests().size(), 4u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Invalid note");
    EXPECT_EQ (boxes.getRequests()[0].message, "The top note cannot be set to a lower value than the bottom note");
    EXPECT_EQ (boxes.getRequests()[1].message, "The bottom note cannot be set to a higher value than the top note");
    EXPECT_EQ (boxes.getRequests()[2].title, "Invalid velocity");
    EXPECT_EQ (boxes.getRequests()[3].title, "Invalid velocity");
}

TEST_F (GeneratorEditorTest, BeatsAndTempoSetTheNoteLengthUpToOneMinute)
{
    auto& c = openEditor();
    DialogService::ScopedHandler boxes;
    EXPECT_FALSE (c.edtBPM.isEnabled());

    c.cbCalculateWithBPM.triggerClick();
    pump (50);
    EXPECT_TRUE (c.edtBPM.isEnabled());
    EXPECT_FALSE (c.edtNoteLength.isEnabled());
    // 60000 ms / 120 BPM = 500 ms a beat, times 4 beats.
    EXPECT_EQ (c.edtNoteLength.getText(), "2000") << "4 beats at 120 BPM";

    // The tempo changes silently so that the beats entry triggers a single calculation with both
    // new values: 60000 / 20 * 1 = 3000 ms.
    c.edtBPM.setValue (20.0, juce::dontSendNotification);
    c.edtBeats.setText ("1", juce::sendNotificationSync);
    pump (50);
    EXPECT_EQ (c.edtNoteLength.getText(), "3000");

    // 32 beats of 3000 ms are 96000 ms, above the limit of 60000, so the last accepted length
    // stays in the field.
    c.edtBeats.setText ("32", juce::sendNotificationSync);
    pump (50);
    EXPECT_EQ (c.edtNoteLength.getText(), "3000") << "96000 ms is refused";
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].message, "The calculated note length is too too high.");
}

TEST_F (GeneratorEditorTest, PresetSwitchesExcludeEachOtherAndPersistInTheOptions)
{
    auto& c = openEditor();
    EXPECT_FALSE (c.cbGenerateDecentSamplerOutput.isVisible()) << "an option: hidden with the options";
    c.cbShowOptions.triggerClick();
    pump (20);
    EXPECT_TRUE (c.cbGenerateDecentSamplerOutput.isVisible());
    EXPECT_FALSE (c.tePresetName.isVisible());
    // The press goes to the caption itself, not to the switch, to show that the caption passes it
    // on.
    c.labelGenerateDecentSamplerOutput.mouseDown (uitest::mouseAt (c.labelGenerateDecentSamplerOutput, { 5.0f, 5.0f }));
    pump (20);
    EXPECT_TRUE (c.cbGenerateDecentSamplerOutput.getToggleState()) << "the caption flips its switch";
    EXPECT_TRUE (c.tePresetName.isVisible());
    // With false as the fallback, this holds only if the switch was really stored.
    EXPECT_TRUE (env.options.getBoolValue (OptionKeys::decentSamplerGenerateOutput, false));

    c.cbUseTemplateForNewFiles.triggerClick();
    pump (20);
    // Each of the two switches turns the other off when it goes on, so both orders are tried.
    c.cbMergeWithExisting.triggerClick();
    pump (20);
    EXPECT_TRUE (c.cbMergeWithExisting.getToggleState());
    EXPECT_FALSE (c.cbUseTemplateForNewFiles.getToggleState());
    c.cbUseTemplateForNewFiles.triggerClick();
    pump (20);
    EXPECT_FALSE (c.cbMergeWithExisting.getToggleState());
    EXPECT_TRUE (env.options.getBoolValue (OptionKeys::decentSamplerUseTemplateForFiles, false));
    // The fallback is true here, so a missing key would fail: the switch that was turned off must
    // have been stored as false.
    EXPECT_FALSE (env.options.getBoolValue (OptionKeys::decentSamplerMergeWithExisting, true));
}

TEST_F (GeneratorEditorTest, PressingANoteNamePlaysThatNoteAtTheHighestVelocity)
{
    auto& c = openEditor();
    c.edtHighestVelocity.setText ("110", juce::dontSendNotification);
    // The generator is asked for MIDI only, so a buffer without channels will do. The rackspace is
    // not active, so the blocks processed by hand below are the only ones.
    juce::AudioBuffer<float> none (0, 64);
    juce::MidiBuffer midi;

    // The event goes to the component but names the label as its source, which is how the editor
    // can tell which note was pressed.
    c.mouseDown (uitest::mouseAt (c.labelHighNoteName, { 3.0f, 3.0f }));
    generator->processBlock (none, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    // 72 is the top note a new block starts with; the velocity is the one just typed, although its
    // field sent no notification.
    EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 72);
    EXPECT_EQ ((*midi.begin()).getMessage().getVelocity(), 110);

    c.mouseUp (uitest::mouseAt (c.labelHighNoteName, { 3.0f, 3.0f }));
    generator->processBlock (none, midi);
    // The buffer was not cleared in between, so a single event also shows that the block removes
    // what it is given: the earlier note-on is gone.
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOff());
}

TEST_F (GeneratorEditorTest, StartRefusesMissingPresetSettingsAndAMissingFolder)
{
    auto& c = openEditor();
    // This is well-formed XML with another root element, so it gets past a mere check that the
    // file exists and can be read.
    const auto notTemplate = folder.getChildFile ("not.xml");
    ASSERT_TRUE (notTemplate.replaceWithText ("<Other/>"));

    // The cases build on each other: each arrange step mends what the previous case was refused
    // for and leaves the next thing wrong. Their order can't be changed freely.
    struct Case { const char* what; std::function<void()> arrange; const char* title; const char* message; };
    const Case cases[] = {
        { "no preset name", [&] { c.cbGenerateDecentSamplerOutput.setToggleState (true, juce::sendNotificationSync); },
          "Decent Sampler", "Enter a Preset name" },
        { "no template", [&] { c.tePresetName.setText ("Keys"); c.cbUseTemplateForNewFiles.setToggleState (true, juce::sendNotificationSync); },
          "Decent Sampler", "Please select a template file" },
        { "template missing", [&] { c.teTemplateLocation.setText (folder.getChildFile ("none.xml").getFullPathName()); },
          "Decent Sampler", "The specified template file does not exist" },
        { "not a template", [&] { c.teTemplateLocation.setText (notTemplate.getFullPathName()); },
          "Decent Sampler", "The specified file is not a valid template" },
        { "no folder", [&] { c.cbUseTemplateForNewFiles.setToggleState (false, juce::sendNotificationSync);
                             // With the template switched off and the preset name still filled in,
                             // only the folder is left to refuse.
                             c.teSamplerFolder.setText (folder.getChildFile ("none").getFullPathName()); },
          "Select a folder", "Please select a folder in which to store your samples" },
    };

    for (const auto& k : cases)
    {
        k.arrange();
        // A new handler for every case makes the count below that of this Start alone.
        DialogService::ScopedHandler boxes;
        c.btnStart.triggerClick();
        pump (200);
        ASSERT_EQ (boxes.getRequests().size(), 1u) << k.what;
        EXPECT_EQ (boxes.getRequests()[0].title, k.title) << k.what;
        EXPECT_EQ (boxes.getRequests()[0].message, k.message) << k.what;
        EXPECT_TRUE (c.btnStart.isEnabled()) << "a refused Start leaves the controls usable";
        // "Finished" is what a run ends with, so its absence shows that none took place.
        EXPECT_NE (c.labelProgress.getText(), "Finished") << k.what;
    }
}

TEST_F (GeneratorEditorTest, StartRunsTheSamplerAndWritesThePresetUnderTheNameJustTyped)
{
    const auto recorderNode = (juce::uint32) rack.addPlugin (internalDescription ("Auto Sampler Recorder"));
    const auto tone = rack.addProcessorNode (std::make_unique<ToneBlock>())->nodeID.uid;
    const int midi = juce::AudioProcessorGraph::midiChannelIndex;
    // Notes go from the generator to the tone, and its sound goes on to both inputs of the
    // recorder.
    ASSERT_TRUE (rack.addConnection (generatorNode, midi, tone, midi));
    ASSERT_TRUE (rack.addConnection (tone, 0, recorderNode, 0));
    ASSERT_TRUE (rack.addConnection (tone, 1, recorderNode, 1));
    rack.activate (true);

    // Keys 60 to 63 in zones of 2 make two zones; with two velocity layers that is four files.
    generator->setSamplingParameters (63, 60, 2, 127, 1, 2, 250, 20, 0, folder.getFullPathName(), "Tone", "");
    auto& c = openEditor();
    c.cbGenerateDecentSamplerOutput.setToggleState (true, juce::sendNotificationSync);
    // The name is only typed, with no return key or change of focus, so Start itself has to pick
    // it up.
    c.tePresetName.setText ("Typed");

    // Nothing else drives the audio in this test, so the clock has to run before Start is clicked.
    AudioClock clock (env);
    DialogService::ScopedHandler boxes;
    c.btnStart.triggerClick();
    // The click is posted, not run at once, so the whole run takes place inside this wait. The
    // button is checked too, because the controls must be usable again by the end.
    ASSERT_TRUE (pumpUntil ([&] { return c.labelProgress.getText() == "Finished" && c.btnStart.isEnabled(); }));

    EXPECT_TRUE (boxes.getRequests().empty());
    EXPECT_EQ (c.getLastRunFiles().size(), 4);
    EXPECT_FALSE (c.btnCancel.isEnabled());
    EXPECT_EQ (env.options.getValue (OptionKeys::decentSamplerPresetFilename), "Typed");
    const auto preset = folder.getChildFile ("Typed.dspreset");
    ASSERT_TRUE (preset.existsAsFile());
    // The switch's caption says what it makes: the preset file with this extension.
    EXPECT_TRUE (c.labelGenerateDecentSamplerOutput.getTooltip().contains ("(" + preset.getFileExtension() + " file)"))
        << c.labelGenerateDecentSamplerOutput.getTooltip();

    for (const auto& f : c.getLastRunFiles())
    {
        EXPECT_TRUE (folder.getChildFile (f).existsAsFile()) << f;
        // The space after the equals sign is part of the text searched for: the preset must
        // contain exactly this form.
        EXPECT_TRUE (preset.loadFileAsString().contains ("path= \"" + f + "\"")) << f;
    }
}

TEST_F (GeneratorEditorTest, CancelStopsTheRunAtItsNextCheck)
{
    const auto recorderNode = (juce::uint32) rack.addPlugin (internalDescription ("Auto Sampler Recorder"));
    // The notes go straight to the recorder and no sound is made: the test concerns only how a run
    // stops, not what it records.
    ASSERT_TRUE (rack.addConnection (generatorNode, juce::AudioProcessorGraph::midiChannelIndex,
                                     recorderNode, juce::AudioProcessorGraph::midiChannelIndex));
    rack.activate (true);
    // Keys 60 to 72 in zones of one key and with one layer make the 13 notes planned.
    generator->setSamplingParameters (72, 60, 1, 127, 127, 1, 250, 20, 0, folder.getFullPathName(), "Tone", "");
    auto& c = openEditor();

    // The run happens inside the click, so the performer's Cancel comes from the clock.
    AudioClock clock (env);
    bool cancelled = false, startWasDisabled = false, wasModal = false;
    clock.onTick = [&]
    {
        // C#3 is the second note, so the run is well under way. The flag allows a single click, as
        // the clock goes on ticking with the same text shown.
        if (! cancelled && c.btnCancel.isEnabled() && c.labelProgress.getText().startsWith ("Sampling C#3"))
        {
            // These states are taken during the run because they are back to normal once it has
            // ended.
            startWasDisabled = ! c.btnStart.isEnabled();
            wasModal = c.isCurrentlyModal();
            c.btnCancel.triggerClick();
            cancelled = true;
        }
    };
    c.btnStart.triggerClick();
    // A cancelled run ends with "Finished" too, so the number of files has to tell the two apart.
    ASSERT_TRUE (pumpUntil ([&] { return c.labelProgress.getText() == "Finished"; }));
    EXPECT_TRUE (cancelled);
    EXPECT_TRUE (startWasDisabled) << "only Cancel is usable during a run";
    EXPECT_TRUE (wasModal);
    EXPECT_LT (c.getLastRunFiles().size(), 3) << "13 notes were planned";
    EXPECT_TRUE (c.btnStart.isEnabled());
}

TEST_F (GeneratorEditorTest, ScreenshotsOfTheEditorAndItsWarningBox)
{
    auto& c = openEditor();
    c.cbShowOptions.triggerClick();
    pump (50);
    c.cbGenerateDecentSamplerOutput.setToggleState (true, juce::sendNotificationSync);
    pump (50);
    EXPECT_EQ (editor->getHeight(), 701);
    // A missing file counts as a failure only when screenshots were asked for.
    EXPECT_TRUE (saveScreenshot (*editor, "autosampler-generator-editor").existsAsFile() || ! screenshotsWanted());
    const auto editorImage = snapshotOf (*editor);
    EXPECT_TRUE (showsDetail (editorImage));

    // Start with the preset switched on and no name: the warning box on screen.
    MultiFieldQueryDialog::installAsDialogPresenter();
    juce::Image boxImage;
    juce::String boxText;

    // This must be set up before the click, since the box is modal and has to be answered while it
    // is open.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        pump (50);
        boxImage = snapshotOf (modal);
        for (auto* label : modal.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (label))
                boxText << l->getText() << "|";
        // Closing the box lets the code that waits for its answer go on; otherwise Start would not
        // return.
        modal.exitModalState (0);
        return true;
    });
    c.btnStart.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return boxImage.isValid(); }));
    // The presenter is shared by the whole process, so it is removed before later tests open
    // boxes.
    DialogService::setPresenter (nullptr);

    ASSERT_TRUE (boxImage.isValid());
    EXPECT_TRUE (showsDetail (boxImage));

    // The box drawn over the editor, as the performer sees it.
    juce::Image composite (juce::Image::ARGB, editorImage.getWidth(), editorImage.getHeight(), true);
    {
        // The inner scope ends the drawing before the picture is saved and compared.
        juce::Graphics g (composite);
        g.drawImageAt (editorImage, 0, 0);
        g.drawImageAt (boxImage, (editorImage.getWidth() - boxImage.getWidth()) / 2, 120);
    }
    EXPECT_TRUE (saveScreenshot (composite, "autosampler-generator-preset-name-warning").existsAsFile() || ! screenshotsWanted());
    EXPECT_TRUE (picturesDiffer (composite, editorImage));
}

TEST (AutoSampleRecorderEditor, SaysHowToWireTheSampler)
{
    uitest::SystemLook look;
    AutoSampleRecorderProcessor block;
    // Declared after the block, so the editor is destroyed before the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);
    auto* link = uitest::find<juce::HyperlinkButton> (*editor);
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->getTooltip().contains ("location=autosampler"));
    EXPECT_TRUE (showsDetail (snapshotOf (*editor)));
    saveScreenshot (*editor, "autosampler-recorder-editor");
}

TEST_F (GeneratorEditorTest, RemovingTheGeneratorWhileItsEditorRunsStopsTheRunAndClosesTheWindow)
{
    const auto recorderNode = (juce::uint32) rack.addPlugin (internalDescription ("Auto Sampler Recorder"));
    const auto tone = rack.addProcessorNode (std::make_unique<ToneBlock>())->nodeID.uid;
    const int midi = juce::AudioProcessorGraph::midiChannelIndex;
    ASSERT_TRUE (rack.addConnection (generatorNode, midi, tone, midi));
    ASSERT_TRUE (rack.addConnection (tone, 0, recorderNode, 0));
    rack.activate (true);
    generator->setSamplingParameters (72, 60, 1, 100, 100, 1, 250, 20, 0, folder.getFullPathName(), "Tone", "");

    // The editor in its window, as the wiring view opens it.
    auto* node = rack.getGraph()->getNodeForId (juce::AudioProcessorGraph::NodeID (generatorNode));
    ASSERT_NE (node, nullptr);
    // The window holds this editor, so the fixture's own editor pointer stays empty and openEditor
    // is not used.
    env.context().getBlockWindows().showWindow (rack, *node);
    pump (250);
    auto* open = dynamic_cast<AutoSampleGeneratorEditor*> (generator->getActiveEditor());
    ASSERT_NE (open, nullptr);
    // The pointer turns null when the component is deleted, which makes the closing of the window
    // visible to the test.
    juce::Component::SafePointer<AutoSampleGeneratorEditorComponent> c (&open->getComponent());

    // Removed (by a script, OSC ...) while the second note sounds.
    AudioClock clock (env);
    bool removed = false;
    clock.onTick = [&]
    {
        // The clock goes on ticking after the removal, hence the checks of the flag and of the
        // pointer before the label is read.
        if (! removed && c != nullptr && c->labelProgress.getText().startsWith ("Sampling C#3"))
        {
            // The removal happens while the Start click is still being handled, so the run has to
            // cope with its own block and editor going away.
            removed = rack.removePlugin (generatorNode, false);
            // The block is gone with its node, so the fixture's pointer must not be used again.
            generator = nullptr;
        }
    };

    DialogService::ScopedHandler boxes;
    c->btnStart.triggerClick();
    // The progress label disappears with the editor, so the box is the sign that the run has
    // ended.
    ASSERT_TRUE (pumpUntil ([&] { return ! boxes.getRequests().empty(); }));
    pump (100);

    EXPECT_TRUE (removed);
    EXPECT_EQ (c.getComponent(), nullptr) << "the editor went with its window";
    EXPECT_EQ (boxes.getRequests()[0].title, "Sampling stopped");
    // The first note was complete before the removal, so its file stays. Zones of one key give the
    // same note as root, low end and high end.
    EXPECT_TRUE (folder.getChildFile ("C3_100_100_C3_C3_Tone.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("C#3_100_100_C#3_C#3_Tone.wav").exists()) << "the interrupted sample is dropped";
    // A modal component left behind would keep blocking input, in later tests too.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (GeneratorEditorTest, EitherDirectionChosenInTheEditorPlaysTheEndOfEachZoneItNames)
{
    const auto recorderNode = (juce::uint32) rack.addPlugin (internalDescription ("Auto Sampler Recorder"));
    auto* toneNode = rack.addProcessorNode (std::make_unique<ToneBlock>());
    // The tone's list of struck notes shows which keys were really played, independently of the
    // file names.
    auto* toneBlock = dynamic_cast<ToneBlock*> (toneNode->getProcessor());
    const auto tone = toneNode->nodeID.uid;
    const int midi = juce::AudioProcessorGraph::midiChannelIndex;
    ASSERT_TRUE (rack.addConnection (generatorNode, midi, tone, midi));
    ASSERT_TRUE (rack.addConnection (tone, 0, recorderNode, 0));
    ASSERT_TRUE (rack.addConnection (tone, 1, recorderNode, 1));
    rack.activate (true);

    // 60 to 64 in zones of 2 keys: 60..61, 62..63 and 64..64. Down plays (and roots
    // each sample on) the top of its zone, Up the bottom.
    const struct { const char* direction; juce::Array<int> notes; const char* roots; } cases[] = {
        { "Down", { 61, 63, 64 }, "C#3 D#3 E3" },
        { "Up", { 60, 62, 64 }, "C3 D3 E3" },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.direction);
        // The direction passed here is the same for both cases, so the choice made in the list
        // must decide. The sample name differs, which keeps the files of the two runs apart.
        generator->setSamplingParameters (64, 60, 2, 100, 100, 1, 250, 20, 0, folder.getFullPathName(),
                                          juce::String ("Dir") + t.direction, "");
        auto& c = openEditor();

        // The performer picks the direction from the list.
        for (int i = 0; i < c.cbDirection.getNumItems(); ++i)
            if (c.cbDirection.getItemText (i) == t.direction)
                c.cbDirection.setSelectedItemIndex (i, juce::sendNotificationSync);
        // The entry is looked up by its text, so the order of the list doesn't matter; this check
        // fails if no entry matched.
        EXPECT_EQ (c.cbDirection.getText(), t.direction);

        // The tone block serves both runs, so the notes of the first must not count in the second.
        toneBlock->played.clear();
        AudioClock clock (env);
        DialogService::ScopedHandler boxes;
        c.btnStart.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return c.labelProgress.getText() == "Finished" && c.btnStart.isEnabled(); }));

        EXPECT_EQ (toneBlock->played, t.notes);
        juce::StringArray roots;
        // With an empty prefix a file name starts with its root, so the text before the first
        // underscore is the root note.
        for (const auto& f : c.getLastRunFiles())
            roots.add (f.upToFirstOccurrenceOf ("_", false, false));
        EXPECT_EQ (roots.joinIntoString (" "), t.roots) << c.getLastRunFiles().joinIntoString (" ");
        // The next round needs a new editor that reads the block's new parameters, and openEditor
        // requires that none is open.
        editor.reset();
    }
}
