#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_osc/juce_osc.h>

/**
    Keeps the remote OSC client informed of the show (setlist view entered or left,
    setlist changed) and offers the small builders the rest of the system uses for
    outgoing OSC: a message with one number or one text, the 255-character cut of names,
    a message parsed from a line of text, and MIDI sent as OSC.

    Everything goes through the OSC server, queued for its send thread; nothing leaves
    while OSC is off or suspended.

    Threads: the object and its notifications on the message thread; the static builders
    on any thread; sendMidiMessage also on the audio thread (it then never allocates).
*/
class OSCUtils
{
public:
    OSCUtils();
    ~OSCUtils();

    /** Texts of fewer than 256 characters unchanged; longer ones cut to 255 characters. */
    static juce::String truncateOSCString (const juce::String& text);

    /** The message with one int32. */
    static juce::OSCMessage makeIntMessage (const juce::String& address, int value);

    /** The message with one string, cut by truncateOSCString. */
    static juce::OSCMessage makeStringMessage (const juce::String& address, const juce::String& text);

    /** "/SelectSongPart" with the index. */
    static juce::OSCMessage makeSelectSongPartMessage (int index);

    /** A message from a line of text: an address, then arguments separated by spaces
        (digits: int32, digits.digits: float32, anything else a string; double quotes
        keep spaces in a string). "/InvalidMessage" when the address is not valid. A
        number too large for int32 stays a string. */
    static juce::OSCMessage messageFromText (const juce::String& text);

    /** Queues the message for the remote client (nothing without an OSC server). */
    static void sendToRemoteClient (const juce::OSCMessage& message);

    /** Hands the message to the OSC server unchanged. */
    static void sendMessage (const juce::OSCMessage& message, const juce::String& host, int port, bool immediately);

    /** MIDI over OSC: one int32 per byte of the raw message, at the address, to the host
        and port (empty, negative: the remote client). Queued, never a socket of its own;
        on the audio thread through the server's lock-free queue (messages of more than
        eight bytes are dropped there). False when it was not queued. */
    static bool sendMidiMessage (const juce::MidiMessage& midi, const juce::String& address,
                                 const juce::String& host, int port);

    /** "/CurrentGlobalTranspose" with the gig's global transpose (without the song's), to
        the remote client. */
    static void sendCurrentGlobalTranspose();

    /** "/CurrentBPM" with the current tempo, to the remote client. */
    static void sendCurrentBPM();

    /** Entries one list request sends at most (or the list's length when that is more):
        a requested range is cut there (a client asking for indices up to 2^31 would
        otherwise queue that many replies). */
    static constexpr int maxListEntries = 1024;

    /** The range a list request asks for: [start, end) of 0..count, replaced by the
        request's first int32 argument (start) and, when that one is an int32, its second
        (end); the end is cut to start + the larger of count and maxListEntries. */
    static std::pair<int, int> requestedRange (const juce::OSCMessage& request, int count);

    /** "/SetListsStart", one "/SetListName<i>" (string) per index of the requested range
        (the empty text where no setlist has that index; "/SetListName" with the index
        as an int32 first when "OSCRemoteClientIsLemur" is on), "/SetListsEnd": queued
        one message per entry. */
    static void sendSetlistNames (const juce::OSCMessage& request);

    /** "/SongListStart" with the current setlist's name ("(No setlist)" without one),
        the songs of the requested range, "/SongListEnd". */
    static void sendSongList (const juce::OSCMessage& request);

    /** Appends "/SongPartsStart", one "/SongPart<i>Name" per part of the current song,
        "/SongPartsEnd". */
    static void buildSongPartsBundle (juce::OSCBundle& bundle);

    /** The song parts bundle, to the remote client. */
    static void sendSongParts();

    /** "/PartOverridesRackspace": 1 in setlist mode while the current song part holds a
        snapshot, else 0 (OSC on). */
    static void sendPartOverridesRackspace();

    /** One bundle with "/NextSongName" and "/PrevSongName" of the current setlist (OSC
        on, with a current setlist). */
    static void sendNextAndPreviousSongNames();

    /** One bundle about the song at songIndex of the current setlist (OSC on):
        "/CurrentSongName", "/CurrentSongInfo" (artist, key, transpose, bpm, signature),
        "/CurrentSongIndex", the song parts, "/SelectSongPart" and
        "/SelectedSongPartName"; then "/Korvane/SwitchToSong" when songs are sent to
        other instances. */
    static void sendCurrentSongInfo (int songIndex, int partIndex);

    /** In setlist mode with a current song: its information and the neighbouring song
        names (what "/Refresh" and a song or part switch send). */
    static void sendCurrentSongAndNeighbours();

private:
    void subscribeToNotifications();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCUtils)
};
