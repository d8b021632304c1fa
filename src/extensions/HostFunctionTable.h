#pragma once

#include <juce_core/juce_core.h>

class EngineContext;

/**
    The host functions an extension may call, by exact name: the 102 "KV_" functions
    and the lookup that KVRegister hands to every library.

    Every function follows the same conventions: the handle first (the script engine
    for the KV_VM_ family), text in read byte by byte, text out copied as snprintf does
    with the whole length returned, lists joined with "\n", 0-based indices, and a
    failure shown only by the family's failure result (0, -1, false or nothing), never
    by a message or an exception across the interface.

    Where a family reaches the engine it calls the operation a script or an OSC command
    calls (the gig manager's switch, the widget's setValue, the application's MIDI
    output, the input road's injection). Where the performer would be misled the
    answers say what happened: a switch the gig manager refused answers false, and a
    rackspace named with a variation it does not have is not switched at all. MIDI
    bytes that do not form one whole message are dropped. What touches the screen is
    posted to the message thread (done at once when called there); saving and loading
    the gig, and the lists of blocks and of widgets, are made on the message thread and
    the caller waits for the answer.

    Threads: the lookup and the functions run on whatever thread the extension calls
    from; the table is complete before any library is loaded.
*/
struct HostFunctionTable
{
    /** Fills the table (again: the same entries). */
    static void build();

    /** The function of that exact name, or null (the handle is not used). */
    static void* lookup (void* handle, const char* name);

    /** The names in the table, in key order. */
    static juce::StringArray getNames();

    /** The name of the current setlist, or empty. */
    static juce::String getCurrentSetlistName (EngineContext& context);

    /** The MIDI input (output) names as the host functions list them. */
    static juce::StringArray getMidiDeviceNames (EngineContext& context, bool inputs);
};
