// The mixer and gain blocks are set from MIDI, OSC and script threads while the message
// thread opens and closes their editors: the other threads never touch the editor
// pointer, so nothing races and a closed editor is never written to. The sanitized
// build (sanitized/) runs this with the two blocks under ThreadSanitizer.
#include "WaitLimit.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
/** Sets the block's parameters on another thread while the message thread opens and
    closes its editor, for a while. */
template <typename Block>
void setWhileTheEditorComesAndGoes (Block& block, int numParameters)
{
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };

    std::thread setter ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // A fast controller's pace: each change while the editor is open posts an
            // update, and a thread without pause would fill the message queue.
            block.setParameterValue (i % numParameters, (float) (i % 100) / 100.0f);
            changes.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // Until the editor has opened and closed often, and the other thread has set the
    // block often, while it did (a loaded machine, or a sanitizer, takes its time).
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    int opened = 0;

    while ((opened <= 10 || changes.load() <= 100) && juce::Time::getMillisecondCounter() < until)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditor());
        kvtest::pump (2);
        editor.reset();
        kvtest::pump (1);
        ++opened;
    }

    stop = true;
    setter.join();
    kvtest::pump (50);   // what was posted meanwhile finds no editor, or the block's

    EXPECT_GT (opened, 10);
    EXPECT_GT (changes.load(), 100);
}
} // namespace

TEST (UtilityBlockEditors, TheMixerIsSetFromAnotherThreadWhileItsEditorOpensAndCloses)
{
    AudioMixerProcessor mixer (2);
    setWhileTheEditorComesAndGoes (mixer, 2 * AudioMixerProcessor::kindsPerStrip);
}

TEST (UtilityBlockEditors, TheGainControlIsSetFromAnotherThreadWhileItsEditorOpensAndCloses)
{
    GainControlAudioProcessor gain (1);
    setWhileTheEditorComesAndGoes (gain, 2);
}
