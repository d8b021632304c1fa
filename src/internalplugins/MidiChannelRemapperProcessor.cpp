#include "internalplugins/MidiChannelRemapperProcessor.h"

#include "base/NotificationNames.h"

#include "engine/EngineContext.h"

namespace
{
    InternalBlockPlaceholder::Kind constrainerKind()
    {
        InternalBlockPlaceholder::Kind k;
        k.name = k.descriptiveName = "MIDI Channel Constrainer";
        k.category = "MIDI Utility";
        k.identifier = "424252";
        k.uid = 424252;
        k.numOutputs = 1;
        return k;
    }
}

MidiChannelRemapperProcessor::MidiChannelRemapperProcessor()
    : InternalBlockPlaceholder (constrainerKind())
{
}

MidiChannelRemapperProcessor::~MidiChannelRemapperProcessor()
{
    cancelPendingUpdate();
}

void MidiChannelRemapperProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    InternalBlockPlaceholder::processBlock (buffer, midi);

    if (pendingAllNotesOff.exchange (false))
    {
        for (int ch = 1; ch <= 16; ++ch)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (ch, 123, 0), buffer.getNumSamples() - 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (ch, 120, 0), buffer.getNumSamples() - 1);
        }
    }

    if (pendingBypass.exchange (false))
    {
        suspendProcessing (true);
        triggerAsyncUpdate();
    }
}

void MidiChannelRemapperProcessor::handleAsyncUpdate()
{
    if (auto* context = findContext())
        context->broadcast (NotificationNames::pluginBypassChanged);
}

bool MidiChannelRemapperProcessor::deferBypass()
{
    const juce::ScopedLock sl (getCallbackLock());
    pendingBypass = true;
    pendingAllNotesOff = true;
    return true;
}
