// An extension at work on stage: a thread of its own (not the message thread) calls
// the host functions it found through the lookup every library is given.
//
//  - KV_SetWidgetValue on a knob of the current rackspace that is mapped to a plug-in
//    parameter (the equaliser): the widget's own setValue, so the parameter, the
//    variation and the widget's notifications follow as for a script;
//  - KV_SendMidiMessageToMidiOutDevice with a controller message to an open output
//    (a made-up MIDI service's "Synth", through the output the application would
//    share): the check that the bytes are one message, then the send.
//
// It prints the calls per second of each, and checks that every message arrived and
// that the knob holds the last value set. The message thread keeps running meanwhile,
// delivering what the widget posts.
//
// Options: --calls <n> per function (default 200000).

#include "EngineTestEnvironment.h"
#include "InjectedMidiBackend.h"
#include "extensions/ExternalAPI.h"
#include "extensions/HostFunctionTable.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scriptsystem/ScriptMidiDevices.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorKnob.h"
#include "VstDescription.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
/** The application's send road as scripts and extensions reach it: an open output,
    sent to at once. */
struct OpenOutputs : ScriptMidiDevices
{
    std::shared_ptr<KVMidiOutput> synth;

    juce::StringArray getInputNames() override    { return {}; }
    juce::StringArray getOutputNames() override   { return { "Synth" }; }
    bool sendNow (const juce::String& name, const juce::MidiMessage& message) override
    {
        if (name != "Synth" || synth == nullptr)
            return false;
        synth->sendMessageNow (message);
        return true;
    }
};

template <typename Function>
double callsPerSecond (int calls, Function&& call)
{
    double rate = 0.0;
    std::thread extensionThread ([&]
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            call (i);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        rate = calls / took.count();
    });

    // The message thread runs on while the extension calls.
    while (rate == 0.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    extensionThread.join();
    return rate;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int calls = 200000;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--calls" && i + 1 < argc)
            calls = juce::jlimit (1, 100000000, juce::String (argv[++i]).getIntValue());
        else
        {
            std::printf ("Usage: kvbench_extension_host [--calls <n>]\n");
            return 2;
        }
    }

    kvtest::EngineTestEnvironment env;
    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("Stage", false));
    const auto eq = (juce::uint32) rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
    auto* knob = kvtest::panelsOf (*rack).getPanel (0)->addWidget (std::make_unique<VantorKnob> (rack, 0));
    knob->handle = "dial";
    if (eq != 0)
    {
        knob->setMappedNode (eq);
        knob->setMappedParameter (0);
    }
    gig.switchToRackspace (gig.getRackspaceIndex (rack), 0, false, nullptr);

    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setOutputDevices ({ "Synth" });
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);
    OpenOutputs outputs;
    outputs.synth = devices.openMidiOutput (0);
    ScriptMidiDevices::install (&outputs);

    juce::TemporaryFile folder;
    ExternalAPI::initialise (env.context(), false, folder.getFile().getFullPathName());

    using SetWidgetValue = bool (*) (void*, const char*, double);
    using SendMidi = void (*) (void*, const char*, const unsigned char*, int);
    auto setWidgetValue = reinterpret_cast<SetWidgetValue> (HostFunctionTable::lookup (nullptr, "KV_SetWidgetValue"));
    auto sendMidi = reinterpret_cast<SendMidi> (HostFunctionTable::lookup (nullptr, "KV_SendMidiMessageToMidiOutDevice"));

    std::atomic<int> refused { 0 };
    const auto widgetRate = callsPerSecond (calls, [&] (int i)
    {
        if (! setWidgetValue (nullptr, "dial", (double) (i % 128) / 127.0))
            ++refused;
    });

    const auto midiRate = callsPerSecond (calls, [&] (int i)
    {
        const unsigned char cc[] = { 0xb0, 0x07, (unsigned char) (i % 128) };
        sendMidi (nullptr, "Synth", cc, 3);
    });

    const auto sent = midi->getSentMessages ("Synth").size();
    const auto lastValue = (double) ((calls - 1) % 128) / 127.0;

    std::printf ("KV_SetWidgetValue (mapped knob%s), extension thread: %.0f calls/s over %d calls\n",
                 eq != 0 ? ", equaliser parameter" : ", no plug-in", widgetRate, calls);
    std::printf ("KV_SendMidiMessageToMidiOutDevice (3 bytes), extension thread: %.0f calls/s over %d calls\n", midiRate, calls);
    std::printf ("checks: refused %d, messages arrived %d of %d, knob at %.4f (last set %.4f)\n",
                 refused.load(), (int) sent, calls, (double) knob->currentValue(), lastValue);

    ExternalAPI::shutdown();
    ScriptMidiDevices::install (nullptr);
    outputs.synth.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const bool ok = refused == 0 && (int) sent == calls && std::abs (knob->currentValue() - lastValue) < 1.0e-4;
    return ok ? 0 : 1;
}
