#pragma once

// A MIDI File Player driven block by block as the graph drives it, with a play head and
// a millisecond clock the test moves, and small standard MIDI files the test writes.
#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "internalplugins/midifileplayer/MidiFilePlayerEngine.h"
#include "TempFolder.h"

#include <vector>

namespace kvtest
{
    struct SmfEvent { double tick; juce::MidiMessage message; };

    /** The bytes of a format 1 file of the tracks at the resolution. */
    inline juce::MemoryBlock smfBytes (int ticksPerQuarter, const std::vector<std::vector<SmfEvent>>& tracks)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);

        for (auto& events : tracks)
        {
            juce::MidiMessageSequence sequence;

            for (auto& e : events)
                sequence.addEvent (e.message, e.tick);

            sequence.updateMatchedPairs();
            file.addTrack (sequence);
        }

        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    inline bool writeSmf (const juce::File& f, int ticksPerQuarter, const std::vector<std::vector<SmfEvent>>& tracks)
    {
        const auto bytes = smfBytes (ticksPerQuarter, tracks);
        return f.replaceWithData (bytes.getData(), bytes.getSize());
    }

    inline juce::MidiMessage on (int channel, int note)    { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    inline juce::MidiMessage off (int channel, int note)   { return juce::MidiMessage::noteOff (channel, note); }
    inline juce::MidiMessage tempo (double bpm)            { return juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / bpm)); }

    /** One bar of 4/4 at 480 ticks: notes 60, 62, 64, 65 on channel 1 on the beats, each
        held until the next beat (the last until the bar's end). */
    inline std::vector<std::vector<SmfEvent>> oneBar (double bpm = 120.0)
    {
        std::vector<SmfEvent> t { { 0, juce::MidiMessage::timeSignatureMetaEvent (4, 4) }, { 0, tempo (bpm) } };
        const int notes[] = { 60, 62, 64, 65 };

        for (int i = 0; i < 4; ++i)
        {
            t.push_back ({ 480.0 * i, on (1, notes[i]) });
            t.push_back ({ 480.0 * i + 479, off (1, notes[i]) });
        }

        return { t };
    }

    /** The play head the graph would hand the block. */
    struct TestPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (bpm);
            return info;
        }

        bool playing = false;
        double bpm = 120.0;
    };

    /** The gig's tempo as the player sets it. */
    struct RecordingEngine : MidiFilePlayerEngine
    {
        void setGigTempo (double bpm) override   { tempos.push_back (bpm); }
        std::vector<double> tempos;
    };

    inline double& manualMs()                 { static double ms = 1000.0; return ms; }
    inline double manualClock()               { return manualMs(); }

    /** A player with 128 slots on the manual clock, rendered one block at a time. */
    struct PlayerBench
    {
        PlayerBench()
        {
            manualMs() = 1000.0;
            player.setClock (&manualClock);
            player.setPlayHead (&head);
            player.prepareToPlay (48000.0, 256);
            midi.ensureSize (4096);
        }

        /** Moves the clock on and renders one block; returns its MIDI as text. */
        juce::String block (double ms = 0.0)
        {
            manualMs() += ms;
            player.processBlock (audio, midi);
            juce::StringArray out;

            for (const auto m : midi)
                out.add (describe (m.getMessage()));

            return out.joinIntoString (" ");
        }

        /** "on60/1", "off60/1" (velocity 0 counts as off), "cc123/1", "pb8192/1", "pc5/1". */
        static juce::String describe (const juce::MidiMessage& m)
        {
            const auto ch = "/" + juce::String (m.getChannel());

            if (m.isNoteOn())             return "on" + juce::String (m.getNoteNumber()) + ch;
            if (m.isNoteOff())            return "off" + juce::String (m.getNoteNumber()) + ch;
            if (m.isController())         return "cc" + juce::String (m.getControllerNumber()) + ch;
            if (m.isPitchWheel())         return "pb" + juce::String (m.getPitchWheelValue()) + ch;
            if (m.isProgramChange())      return "pc" + juce::String (m.getProgramChangeNumber()) + ch;
            return "other";
        }

        int load (const std::vector<std::vector<SmfEvent>>& tracks, int slot = -1, const juce::String& name = "song")
        {
            const auto f = folder / (name + ".mid");
            writeSmf (f, 480, tracks);
            return player.loadMidiFileIntoSlot (f.getFullPathName(), nullptr, slot);
        }

        TempFolder folder;
        TestPlayHead head;
        RecordingEngine engine;
        MidiFilePlayerAudioProcessor player { true, &engine };
        juce::AudioBuffer<float> audio { 1, 256 };
        juce::MidiBuffer midi;
    };
}
