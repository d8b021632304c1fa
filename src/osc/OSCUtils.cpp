/*
 * Turns the state of the gig and its setlists into OSC messages and passes them to the OSCServer,
 * by default for the remote client; without a server nothing is sent. Bus notifications trigger
 * the song and view reports, while the list functions answer a request whose arguments choose the
 * range. Where data is read under SetlistCollection::ModelLock, it is copied into strings, numbers
 * or a bundle there and sent after the lock is released. The setlists are reached through the
 * server's engine context, so the server has to exist before an OSCUtils is constructed.
 */
#include "osc/OSCUtils.h"

#include "base/AudioThreadMark.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "base/NotificationNames.h"
#include "base/RegularExpressionManager.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "osc/OSCServer.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include <limits>

void OSCUtils::sendToRemoteClient (const juce::OSCMessage& message)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message);
}

namespace
{
/** The engine context of the OSC server everything here is sent through; null while
    there is no server (nothing is sent then). */
EngineContext* serverContext()
{
    auto* server = OSCServer::getInstanceIfExists();
    return server != nullptr ? &server->getContext() : nullptr;
}

SetlistCollection* setlists()
{
    auto* context = serverContext();
    // dynamic_cast gives null for a null pointer as well as for another type, so callers need just
    // one test for no server, no setlists or a different kind of object.
    return context != nullptr ? dynamic_cast<SetlistCollection*> (context->findSetlists()) : nullptr;
}

/** The setlists that the song reports describe: none while OSC is off. */
SetlistCollection* setlistsToReport()
{
    return RuntimeFlags::oscEnabled.load() ? setlists() : nullptr;
}

Setlist* currentSetlist()
{
    auto* collection = setlists();
    if (collection == nullptr)
        return nullptr;
    const int index = collection->getCurrentSetlistIndex();
    // An index outside the collection, such as -1, counts as no current setlist.
    return index >= 0 && index < collection->getNumSetlists() ? collection->getSetlist (index) : nullptr;
}

bool remoteClientIsLemur()
{
    auto* context = serverContext();
    return context != nullptr && context->getBoolOption (OptionKeys::OSCRemoteClientIsLemur);
}

/** One entry of a numbered list: "<address><i>" with the name, or "<address>" with
    the index and the name for a client that wants the index as an argument. */
juce::OSCMessage numberedEntry (const juce::String& address, int index, const juce::String& name, bool indexAsArgument)
{
    // Index 3 with the name "Intro" gives "/SongName3" "Intro", or "/SongName" 3 "Intro" when the
    // index is an argument.
    juce::OSCMessage m { juce::OSCAddressPattern (indexAsArgument ? address : address + juce::String (index)) };
    if (indexAsArgument)
        m.addInt32 (index);
    m.addString (OSCUtils::truncateOSCString (name));
    return m;
}
} // namespace

OSCUtils::OSCUtils()
{
    LifecycleTrace::created ("OSCUtils");
    subscribeToNotifications();

    // Installed only if the setlists can be reached at this moment. The lambda captures nothing
    // and calls static functions, so it does not hold on to this object.
    if (auto* collection = setlists())
        collection->setPartSelectedSender ([] (int index) { sendToRemoteClient (makeSelectSongPartMessage (index)); });
}

OSCUtils::~OSCUtils()
{
    // The subscriptions are registered under this pointer and have to go before the object does.
    // The bus may already be gone, hence the test.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);
    // Takes back the sender installed by the constructor, so that later part selections no longer
    // report over OSC.
    if (auto* collection = setlists())
        collection->setPartSelectedSender (nullptr);
    LifecycleTrace::deleted ("OSCUtils");
}

void OSCUtils::subscribeToNotifications()
{
    auto* bus = KorvaneNotificationSystem::getGlobalsBus();
    if (bus == nullptr)
        return;

    // Makes a handler that sends a message without arguments. The flag is read when the
    // notification arrives, so switching OSC on or off needs no new subscription. Only the pointer
    // is captured, so the address must be a string literal or live as long.
    auto whenOn = [] (const char* address)
    {
        return [address]
        {
            if (RuntimeFlags::oscEnabled.load())
                sendToRemoteClient (juce::OSCMessage (address));
        };
    };

    // The handlers not made by whenOn test the OSC flag themselves, directly or through
    // setlistsToReport.
    bus->subscribe (NotificationNames::rebuildSongPartPanels, this, [] { sendNextAndPreviousSongNames(); });
    bus->subscribe (NotificationNames::songPartChanged, this, [] { sendPartOverridesRackspace(); });
    bus->subscribe (NotificationNames::switchToSetlistView, this, whenOn ("/SwitchedToSetlistView"));
    bus->subscribe (NotificationNames::setlistChanged, this, whenOn ("/SetListChanged"));
    bus->subscribe (NotificationNames::songOrPartSwitched, this, [] { sendCurrentSongAndNeighbours(); });
    bus->subscribe (NotificationNames::switchToRackspaceView, this, whenOn ("/SwitchedToRackspaceView"));
}

//==============================================================================
juce::String OSCUtils::truncateOSCString (const juce::String& text)
{
    // Counts characters, not UTF-8 bytes: 255 characters pass unchanged, 256 or more are cut to
    // 255.
    return text.length() < 256 ? text : text.substring (0, 255);
}

juce::OSCMessage OSCUtils::makeIntMessage (const juce::String& address, int value)
{
    // OSCAddressPattern throws juce::OSCFormatError on a malformed address, so callers pass
    // well-formed ones.
    juce::OSCMessage m { juce::OSCAddressPattern (address) };
    m.addInt32 (value);
    return m;
}

juce::OSCMessage OSCUtils::makeStringMessage (const juce::String& address, const juce::String& text)
{
    juce::OSCMessage m { juce::OSCAddressPattern (address) };
    m.addString (truncateOSCString (text));
    return m;
}

juce::OSCMessage OSCUtils::makeSelectSongPartMessage (int index)
{
    return makeIntMessage ("/SelectSongPart", index);
}

// Builds a message from a typed line: the first token is the address, the rest become arguments
// typed by their look. /Mixer/Gain 3 0.5 "Lead Vocal" gives the int 3, the float 0.5 and the
// string Lead Vocal. A text without a usable address gives "/InvalidMessage" instead of an
// exception.
juce::OSCMessage OSCUtils::messageFromText (const juce::String& text)
{
    const juce::OSCMessage invalid { "/InvalidMessage" };

    juce::StringArray tokens;
    // Spaces inside double quotes do not split, and the quotes stay part of the token until they
    // are stripped below.
    tokens.addTokens (text, " ", "\"");
    if (tokens.isEmpty())
        return invalid;

    const auto address = tokens[0].trim();
    // Tested before the OSCAddressPattern is built, which would throw on a bad address. Wildcards,
    // empty parts ("/a//b") and a trailing slash are refused too.
    if (! matchesRegularExpression (address, "^(/[a-zA-Z0-9_+-]+)+$"))
        return invalid;

    juce::OSCMessage m { juce::OSCAddressPattern (address) };

    for (int i = 1; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];
        // Both number patterns take plain unsigned decimals only, so "-5" or "1e3" goes out as a
        // string.
        if (matchesRegularExpression (token, "^\\d+$"))
        {
            // Digits beyond what int32 holds stay text rather than becoming a wrong number.
            const auto digits = token.trimCharactersAtStart ("0");
            // The length test comes first because a very long number would overflow even 64 bits.
            // 2147483647 becomes an int, while 2147483648 falls through to the string case.
            // Leading zeros do not count, and "0" trims to an empty text that still reads as 0.
            if (digits.length() <= 10 && digits.getLargeIntValue() <= std::numeric_limits<juce::int32>::max())
            {
                m.addInt32 ((juce::int32) digits.getLargeIntValue());
                continue;
            }
        }
        else if (matchesRegularExpression (token, "^\\d+\\.\\d+$"))
        {
            m.addFloat32 ((float) token.getDoubleValue());
            continue;
        }

        auto s = token.trim();
        // Strips one pair of enclosing quotes; the length test leaves a token of just two quotes
        // as it is.
        if (s.length() > 2 && s.startsWithChar ('"') && s.endsWithChar ('"'))
            s = s.substring (1, s.length() - 1);
        m.addString (s);
    }
    return m;
}

void OSCUtils::sendMessage (const juce::OSCMessage& message, const juce::String& host, int port, bool immediately)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message, host, port, immediately);
}

// Sends each raw byte of the MIDI message as one int argument: a note-on with the bytes 144, 60
// and 100 gives three ints. True means the message was handed to the server, not that it has left
// the socket.
bool OSCUtils::sendMidiMessage (const juce::MidiMessage& midi, const juce::String& address,
                                const juce::String& host, int port)
{
    auto* server = OSCServer::getInstanceIfExists();
    if (server == nullptr)
        return false;

    const auto* bytes = midi.getRawData();
    const int size = midi.getRawDataSize();

    // The audio thread may not use sendMessage, so it takes the realtime queue. There a message
    // with more bytes than a record has arguments, or an address or host that does not fit, is
    // refused with false.
    if (AudioThreadMark::isAudioThread())
    {
        // Only what fits a fixed record, copied without touching the heap.
        OSCRealtimeRecord record;
        const auto addressBytes = address.toRawUTF8();
        const auto hostBytes = host.toRawUTF8();
        if (size > OSCRealtimeRecord::maxArguments || ! record.setAddress (addressBytes)
            || std::strlen (hostBytes) > (size_t) OSCRealtimeRecord::maxHostLength)
            return false;
        // The length was checked above; the extra byte copies the terminating zero.
        std::memcpy (record.host, hostBytes, std::strlen (hostBytes) + 1);
        record.port = port;
        for (int i = 0; i < size; ++i)
            record.addInt (bytes[i]);
        return server->pushRealtime (record);
    }

    // The address comes from the caller, and a malformed one makes OSCAddressPattern throw; that
    // ends as false here.
    try
    {
        juce::OSCMessage m { juce::OSCAddressPattern (address) };
        for (int i = 0; i < size; ++i)
            m.addInt32 (bytes[i]);
        server->sendMessage (m, host, port, false);
        return true;
    }
    catch (const juce::OSCFormatError&)
    {
        return false;
    }
}

void OSCUtils::sendCurrentGlobalTranspose()
{
    // The gig's own transpose: the song's comes as "/CurrentSongTranspose", and the sum
    // is what "/GetGlobalTranspose" answers.
    if (auto* gig = serverContext() != nullptr ? serverContext()->findGig() : nullptr)
        sendToRemoteClient (makeIntMessage ("/CurrentGlobalTranspose", gig->globalTranspose.load()));
}

void OSCUtils::sendCurrentBPM()
{
    // The context is tested before it is asked for the gig, so a missing server and a missing gig
    // both end without a message.
    if (auto* gig = serverContext() != nullptr ? serverContext()->findGig() : nullptr)
    {
        juce::OSCMessage m ("/CurrentBPM");
        m.addFloat32 ((float) gig->getCurrentTempo());
        sendToRemoteClient (m);
    }
}

// Reads an optional start and end from the request as a half-open range. With a count of 10, no
// arguments give 0 to 10, the arguments 2 and 5 give the entries 2, 3 and 4, and 8 and 3 give an
// empty range at 8. The result may reach below 0 or beyond count, so callers test each index.
std::pair<int, int> OSCUtils::requestedRange (const juce::OSCMessage& request, int count)
{
    // 64 bits, because a start near the int32 limit plus the cap would overflow an int.
    juce::int64 start = 0, end = count;
    if (request.size() >= 1 && request[0].isInt32())
    {
        start = request[0].getInt32();
        if (request.size() >= 2 && request[1].isInt32())
            end = request[1].getInt32();
    }
    // Caps how many entries one request can cause, but never below the full count. The end only
    // shrinks here or is raised to start, so both values still fit an int.
    end = std::min (end, start + std::max ((juce::int64) count, (juce::int64) maxListEntries));
    return { (int) start, (int) std::max (start, end) };
}

void OSCUtils::sendSetlistNames (const juce::OSCMessage& request)
{
    auto* collection = setlists();
    const int count = collection != nullptr ? collection->getNumSetlists() : 0;
    const auto [start, end] = requestedRange (request, count);
    const bool lemur = remoteClientIsLemur();

    sendToRemoteClient (juce::OSCMessage ("/SetListsStart"));
    for (int i = start; i < end; ++i)
    {
        // Indices without a setlist are answered with an empty name: asked for 0 to 8 with three
        // setlists, the client gets eight entries, the last five empty. sendSongList skips such
        // indices instead.
        const auto* setlist = i >= 0 && i < count ? collection->getSetlist (i) : nullptr;
        sendToRemoteClient (numberedEntry ("/SetListName", i, setlist != nullptr ? setlist->getName() : juce::String(), lemur));
    }
    sendToRemoteClient (juce::OSCMessage ("/SetListsEnd"));
}

void OSCUtils::sendSongList (const juce::OSCMessage& request)
{
    auto* setlist = currentSetlist();
    sendToRemoteClient (makeStringMessage ("/SongListStart", setlist != nullptr ? setlist->getName() : juce::String ("(No setlist)")));

    // The names are copied under the lock and sent from the copy, so the lock is not held while
    // messages are queued and the count matches the names.
    juce::StringArray names;
    if (auto* collection = setlists())
    {
        const SetlistCollection::ModelLock lock (*collection);
        if (auto* current = collection->getCurrentSetlist())
            for (int i = 0; i < current->getNumSongs(); ++i)
                names.add (current->getSong (i)->getName());
    }

    const int songCount = names.size();
    const auto [start, end] = requestedRange (request, songCount);
    const bool lemur = remoteClientIsLemur();

    for (int i = start; i < end; ++i)
        if (i >= 0 && i < songCount)
            sendToRemoteClient (numberedEntry ("/SongName", i, names[i], lemur));

    sendToRemoteClient (juce::OSCMessage ("/SongListEnd"));
}

// The start and end messages are added in every case, so without a current song the client
// receives an empty list rather than nothing. Parts are numbered from 0: the first is
// "/SongPart0Name".
void OSCUtils::buildSongPartsBundle (juce::OSCBundle& bundle)
{
    bundle.addElement (juce::OSCMessage ("/SongPartsStart"));

    if (auto* collection = setlists())
    {
        const SetlistCollection::ModelLock lock (*collection);
        if (auto* song = collection->getCurrentSong())
            for (int i = 0; i < song->getNumParts(); ++i)
                bundle.addElement (makeStringMessage ("/SongPart" + juce::String (i) + "Name", song->getPart (i)->getName()));
    }

    bundle.addElement (juce::OSCMessage ("/SongPartsEnd"));
}

void OSCUtils::sendSongParts()
{
    juce::OSCBundle bundle;
    buildSongPartsBundle (bundle);
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundleToRemoteClient (bundle);
}

void OSCUtils::sendPartOverridesRackspace()
{
    if (! RuntimeFlags::oscEnabled.load())
        return;

    // Stays false outside setlist mode and without a current song or part; a 0 is then sent, so
    // the client is told in these cases too.
    bool overrides = false;
    auto* context = serverContext();

    if (auto* collection = setlists(); collection != nullptr && context != nullptr && context->isSetlistMode())
    {
        const SetlistCollection::ModelLock lock (*collection);
        if (auto* song = collection->getCurrentSong())
            if (auto* part = song->getCurrentSongPart())
                overrides = part->getSnapshot() != nullptr;
    }

    sendToRemoteClient (makeIntMessage ("/PartOverridesRackspace", overrides ? 1 : 0));
}

void OSCUtils::sendNextAndPreviousSongNames()
{
    auto* collection = setlistsToReport();
    if (collection == nullptr)
        return;

    juce::OSCBundle bundle;
    {
        // The inner block ends the lock before the bundle goes to the server.
        const SetlistCollection::ModelLock lock (*collection);
        auto* setlist = collection->getCurrentSetlist();
        if (setlist == nullptr)
            return;
        bundle.addElement (makeStringMessage ("/NextSongName", setlist->getNextSongName()));
        bundle.addElement (makeStringMessage ("/PrevSongName", setlist->getPreviousSongName()));
    }

    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundleToRemoteClient (bundle);
}

// Sends everything about one song as a single bundle: name, details, index, part list and selected
// part. The song is looked up by index under the lock, and if there is none nothing is sent.
void OSCUtils::sendCurrentSongInfo (int songIndex, int partIndex)
{
    auto* collection = setlistsToReport();
    if (collection == nullptr)
        return;

    juce::OSCBundle bundle;
    // Outlives the locked block because the switch message at the end needs the name, when the
    // song pointer may no longer be used.
    juce::String songName;
    {
        const SetlistCollection::ModelLock lock (*collection);
        auto* setlist = collection->getCurrentSetlist();
        auto* song = setlist != nullptr ? setlist->getSong (songIndex) : nullptr;
        if (song == nullptr)
            return;

        songName = song->getName();
        bundle.addElement (makeStringMessage ("/CurrentSongName", songName));

        // The arguments have no names, so the client tells them apart by position: artist, key,
        // transpose, tempo, then the two time signature numbers. Changing the order changes what
        // it reads.
        juce::OSCMessage info ("/CurrentSongInfo");
        info.addString (song->artist);
        info.addString (Song::getKeyName (song->rootNote) + (song->usesMinorKey ? " Minor" : " Major"));
        info.addInt32 (song->transpose);
        info.addFloat32 (song->bpm);
        info.addInt32 (song->sigNum);
        info.addInt32 (song->sigDen);
        bundle.addElement (info);

        bundle.addElement (makeIntMessage ("/CurrentSongIndex", songIndex));
        // The same framing as in buildSongPartsBundle, but for the song asked for, which need not
        // be the current one. The two have to stay in step for a client that reads both.
        bundle.addElement (juce::OSCMessage ("/SongPartsStart"));
        for (int i = 0; i < song->getNumParts(); ++i)
            bundle.addElement (makeStringMessage ("/SongPart" + juce::String (i) + "Name", song->getPart (i)->getName()));
        bundle.addElement (juce::OSCMessage ("/SongPartsEnd"));
        bundle.addElement (makeSelectSongPartMessage (partIndex));

        // A part index outside the song, such as -1, gives an empty name, while "/SelectSongPart"
        // above still carries the index as it was passed.
        auto* part = partIndex >= 0 && partIndex < song->getNumParts() ? song->getPart (partIndex) : nullptr;
        bundle.addElement (makeStringMessage ("/SelectedSongPartName", part != nullptr ? part->getName() : juce::String()));
    }

    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundleToRemoteClient (bundle);

    // A separate option adds this message, which follows the bundle as an entry of its own.
    if (RuntimeFlags::oscEnableTxRackspacesAndSongs.load())
    {
        auto m = makeStringMessage ("/Korvane/SwitchToSong", songName);
        m.addInt32 (partIndex);
        sendToRemoteClient (m);
    }
}

void OSCUtils::sendCurrentSongAndNeighbours()
{
    auto* collection = setlistsToReport();
    if (collection == nullptr)
        return;

    // Only the indices leave the locked block. sendCurrentSongInfo takes the lock again and looks
    // the song up afresh, so a setlist that changed in between leads to no use of an old pointer.
    int songIndex = -1, partIndex = -1;
    {
        const SetlistCollection::ModelLock lock (*collection);
        auto* setlist = collection->getCurrentSetlist();
        auto* song = setlist != nullptr ? setlist->getCurrentSong() : nullptr;
        if (song == nullptr)
            return;
        songIndex = setlist->getCurrentSongIndex();
        partIndex = song->getCurrentPartIndex();
    }

    sendCurrentSongInfo (songIndex, partIndex);
    sendNextAndPreviousSongNames();
}
