// What the options window costs the audio of a playing gig.
//
// A private JACK server (dummy backend, 48 kHz, 256 samples) runs the system with a gig
// of 8 rackspaces, each with its audio and MIDI blocks and a Debian VST2 synth
// (Kars-vst.so) played by a note; rackspace 4 is current.
//
// 1. Apply: the options window opens on the Audio page (which takes the live device
//    down), a different buffer size is chosen and "Apply Settings" pressed. Measured:
//    from the press until the first device callback whose output is not silent (the
//    note is played again as soon as the gig is back). Goal: under 2 s.
// 2. Another page: the window opens on the General page and closes again. Measured:
//    the longest time between two device callbacks meanwhile, against the block's
//    duration, and whether the output sounded throughout. Goal: no gap.
//
// Options: --rounds <n> (default 5).

#include "base/WindowSystemPreparation.h"
#include "app/Globals.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "engine/AudioCallbackHub.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "options/AudioDeviceSettingsPanel.h"
#include "options/OptionsAudio.h"
#include "options/OptionsDialog.h"

#include "InjectedMidiBackend.h"
#include "JackServer.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

juce::int64 nowNs()   { return std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count(); }

/** Notes the time of every device callback and of every one with sound in its output
    (atomics only: it runs on the audio thread). */
struct Tap : juce::AudioIODeviceCallback
{
    std::atomic<juce::int64> lastCallback { 0 }, lastSound { 0 }, longestInterval { 0 };
    std::atomic<bool> measuring { false };

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        const auto t = nowNs();
        const auto previous = lastCallback.exchange (t);
        if (measuring && previous != 0)
            longestInterval = std::max (longestInterval.load(), t - previous);

        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    if (std::abs (outputs[ch][i]) > 1.0e-4f)
                    {
                        lastSound = t;
                        return;
                    }
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

bool play (int note)
{
    auto* rack = getGigManager()->getCurrentRackspace (false);
    if (rack == nullptr)
        return false;
    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack->getProcessorForNode (rack->getState().getOmniMidiInNodeId()));
    if (omni == nullptr)
        return false;
    omni->getCollector().handleIncomingMidiMessage ("OMNI", juce::MidiMessage::noteOn (1, note, (juce::uint8) 110));
    return true;
}

double millis (juce::int64 ns)   { return (double) ns / 1.0e6; }
} // namespace

int main (int argc, char** argv)
{
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--rounds")
            rounds = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());

    // As the program does: windows open on a display without a window manager.
    prepareWindowSystemForBareServers();
    juce::ScopedJuceInitialiser_GUI gui;
    kvtest::JackServer jack (48000, 256);
    if (! jack.isRunning())
    {
        std::printf ("no JACK server: %s\n", jack.getError().toRawUTF8());
        return 1;
    }

    kvtest::TempFolder temp;
    KVOptionsFile options (temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings"));
    getAppProperties().setPropertiesFile (&options);
    options.setValue (OptionKeys::audioDeviceState,
                      "<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                      "audioInputDeviceName=\"system\" audioDeviceBufferSize=\"256\"/>");
    DialogService::ScopedHandler dialogs (0);

    auto* g = Globals::getInstance();
    g->getDeviceManager().setMidiBackend (std::make_shared<kvtest::InjectedMidiBackend>());
    g->initialise();

    auto* gig = getGigManager();
    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, "/usr/lib/vst/Kars-vst.so");
    if (found.isEmpty())
    {
        std::printf ("Kars-vst.so not found\n");
        return 1;
    }

    // Rackspace 0 exists already; seven more, each with a synth.
    for (int i = 1; i < 8; ++i)
        gig->addNewRackspace ("Rack " + juce::String (i + 1), true);
    for (int i = 0; i < 8; ++i)
    {
        gig->switchToRackspace (i, -1, false, nullptr);
        auto* rack = gig->getCurrentRackspace (false);
        const auto synth = (juce::uint32) rack->addPlugin (*found[0]);
        rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, synth, RackSpace::midiChannelIndex);
        rack->addConnection (synth, 0, rack->getState().getAudioOutputNodeId(), 0);
        rack->addConnection (synth, 1, rack->getState().getAudioOutputNodeId(), 1);
    }
    gig->switchToRackspace (4, -1, false, nullptr);
    kvtest::pump (500);

    auto* tapOwned = new Tap();
    g->getCallbackHub()->setOutputTap (std::unique_ptr<juce::AudioIODeviceCallback> (tapOwned));
    auto& tap = *tapOwned;

    std::printf ("gig: 8 rackspaces, each audio in/out, MIDI in and Kars-vst.so; JACK dummy 48 kHz\n");

    // 1. Apply.
    std::vector<double> applyGaps;
    int size = 256;
    for (int r = 0; r < rounds; ++r)
    {
        size = size == 256 ? 512 : 256;
        play (60);
        kvtest::pumpUntil ([&] { return nowNs() - tap.lastSound.load() < 50'000'000; }, 5000);

        OptionsDialog d (Globals::getInstance()->getEngineContext());
        d.showPage (OptionsDialog::audioPageIndex);
        auto* page = dynamic_cast<OptionsAudio*> (d.getPage (OptionsDialog::audioPageIndex));
        auto* list = page != nullptr && page->getDevicePanel() != nullptr ? page->getDevicePanel()->getBufferSizeList() : nullptr;
        if (list == nullptr)
        {
            std::printf ("no buffer size list on the Audio page\n");
            return 1;
        }
        list->setSelectedId (size, juce::sendNotificationSync);

        const auto pressed = nowNs();
        const bool applied = page->applySettings();
        play (62);
        const bool heard = kvtest::pumpUntil ([&] { return tap.lastSound.load() > pressed; }, 10000);
        const auto gap = tap.lastSound.load() - pressed;
        std::printf ("apply %d -> %d samples: %s, gap until sound %.1f ms%s\n", size == 256 ? 512 : 256, size,
                     applied ? "applied" : "NOT applied", millis (gap), heard ? "" : " (no sound within 10 s)");
        if (heard)
            applyGaps.push_back (millis (gap));
    }

    std::sort (applyGaps.begin(), applyGaps.end());
    if (! applyGaps.empty())
        std::printf ("Apply: n=%zu median %.1f ms max %.1f ms; goal under 2000 ms: %s\n", applyGaps.size(),
                     applyGaps[applyGaps.size() / 2], applyGaps.back(), applyGaps.back() < 2000.0 ? "met" : "NOT met");

    // 2. Another page.
    kvtest::pump (300);
    const double blockMs = 1000.0 * (double) size / 48000.0;
    double worst = 0.0;
    bool soundedThroughout = true;
    for (int r = 0; r < rounds; ++r)
    {
        play (64);
        kvtest::pumpUntil ([&] { return nowNs() - tap.lastSound.load() < 20'000'000; }, 5000);
        tap.longestInterval = 0;
        tap.measuring = true;
        const auto start = nowNs();
        {
            OptionsDialog d (Globals::getInstance()->getEngineContext());
            d.showPage (0);
            kvtest::pump (50);
        }
        kvtest::pump (50);
        tap.measuring = false;
        const double longest = millis (tap.longestInterval.load());
        const bool sounding = tap.lastSound.load() > start;
        soundedThroughout = soundedThroughout && sounding;
        worst = std::max (worst, longest);
        std::printf ("open and close on General: longest interval between callbacks %.1f ms (block %.1f ms)%s\n",
                     longest, blockMs, sounding ? "" : ", output silent");
    }
    std::printf ("Another page: worst interval %.1f ms against a block of %.1f ms, output %s; goal no gap: %s\n", worst, blockMs,
                 soundedThroughout ? "sounding" : "SILENT", soundedThroughout && worst < 3.0 * blockMs ? "met" : "NOT met");

    Globals::shutdown();
    getAppProperties().detachFrom (&options);
    return 0;
}
