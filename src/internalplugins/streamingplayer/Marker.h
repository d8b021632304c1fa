#pragma once

#include "internalplugins/streamingplayer/MarkerActionSequence.h"

/**
    A cue marker or one of the two points of a track's loop region, at a time in
    seconds from the start of the file, with its action sequence.

    Threads: changed under the track list's model lock; read by the audio thread under
    a lock it only tries.
*/
class Marker
{
public:
    enum Kind
    {
        loopStart = 0,
        loopEnd = 1,
        cueMarker = 2
    };

    static constexpr juce::uint32 loopColour = 0xffa8a8a8;

    Marker (float time, int kind, juce::uint32 colour, const juce::String& name);
    ~Marker();

    int kind = cueMarker;
    juce::uint32 colour = loopColour;
    juce::String name;
    float time = 0.0f;
    bool isActiveLoop = false;
    Marker* loopEndMarker = nullptr;    ///< on a loop start: its end; null otherwise
    bool isSelected = false;
    void* row = nullptr;                ///< the marker list view's row, if any
    MarkerActionSequence actions;

    bool isLoopPoint() const noexcept   { return kind == loopStart || kind == loopEnd; }

    /** The "SFPMarkerTimeline_<n>" element with one "XML_Marker_Action" per action. */
    std::unique_ptr<juce::XmlElement> createActionsXml (int markerNumber) const;

    /** Replaces the actions from the "SFPMarkerTimeline_<n>" child of the element. */
    void loadActionsFromXml (const juce::XmlElement& markerElement, int markerNumber);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Marker)
};
