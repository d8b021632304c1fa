#include "mainwindow/MIDIMonitorWindow.h"

#include "base/LifecycleTrace.h"

MIDIMonitorWindow::MIDIMonitorWindow()
    : juce::DocumentWindow ("Global MIDI Monitor", juce::Colours::black, juce::DocumentWindow::closeButton)
{
    LifecycleTrace::created ("MIDIMonitorWindow");
    setUsingNativeTitleBar (true);
    setSize (600, 400);
}

MIDIMonitorWindow::~MIDIMonitorWindow()
{
    LifecycleTrace::deleted ("MIDIMonitorWindow");
}

void MIDIMonitorWindow::addMidiMessage (const juce::String& source, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (queueLock);
    queue.add ({ source, message });
}

int MIDIMonitorWindow::getNumQueuedMessages() const
{
    const juce::ScopedLock sl (queueLock);
    return queue.size();
}

juce::Array<std::pair<juce::String, juce::MidiMessage>> MIDIMonitorWindow::getQueuedMessages() const
{
    const juce::ScopedLock sl (queueLock);
    return queue;
}
