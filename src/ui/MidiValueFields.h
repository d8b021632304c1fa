#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The three value fields of a MIDI message editor as a kind of message uses them: the
    first and second value captioned and shown where the kind names them, the channel
    shown where it has one.

    Threads: message thread.
*/
class MidiValueFields
{
public:
    static void show (juce::Label& label1, juce::Component& field1, const juce::String& firstValueName,
                      juce::Label& label2, juce::Component& field2, const juce::String& secondValueName,
                      juce::Label& label3, juce::Component& field3, bool hasChannel);
};
