/*
 * Holds a song's data and its parts, saves and restores them as XML, and runs the song's script.
 * Selecting a part is the central step: selectPart stores the index, activates the part and then
 * tells extensions, the gig script, the song's own script and the user interface. Adding, removing
 * and duplicating parts end in selectPart, while removing and moving also renumber the program
 * changes in the setlists, which refer to parts by index. Work that needs the collection is
 * skipped when the song has none. The script's MIDI callback tables are rebuilt on each binding
 * and cleared on the message thread.
 */
#include "setlist/Song.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageSender.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/MidiControlHost.h"
#include "mididevice/MidiDeviceBackend.h"
#include "scripthost/GigScript.h"
#include "scripthost/MidiEventScriptCallbackSystem.h"
#include "scripthost/ScriptHostServices.h"
#include "script/vm/RuntimeEngine.h"
#include "setlist/SetlistCollection.h"

namespace
{
/** The job of a callback with the old and the new index. */
KVScriptManager::CallbackJobMaker withIndices (int oldIndex, int newIndex)
{
    // Both indices are captured by value, so the maker can be used after the call that created it
    // has returned.
    return [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    };
}
} // namespace

// A new song has at least one part, because splitDefaultParts never returns an empty list. Without
// a collection the option text is empty and the song gets "Part 1".
Song::Song (SetlistCollection* owner, const juce::String& songName)
    : KVScriptManager (songName, "Song"), collection (owner), name (songName), uid (makeUid())
{
    LifecycleTrace::created ("Song");

    const auto defaultParts = collection != nullptr ? collection->getContext().getStringOption (OptionKeys::defaultParts) : juce::String();

    for (auto& partName : splitDefaultParts (defaultParts))
        parts.add (new SongPart (this, partName));
}

EngineContext* Song::findContext() const noexcept
{
    return collection != nullptr ? &collection->getContext() : nullptr;
}

void Song::broadcast (const char* notification) const
{
    if (collection != nullptr)
        collection->broadcast (notification);
}

void Song::markGigChanged() const
{
    if (collection != nullptr)
        collection->markGigChanged();
}

Song::~Song()
{
    // A callback that runs now may call back into the song: it ends first.
    getRuntimeEngine().requestStop();
    getRuntimeEngine().waitForRunToEnd();
    // The tables point at this song's engine, so they are dropped only after its run has ended.
    clearMidiEventCallbacks();
    parts.clear();
    LifecycleTrace::deleted ("Song");
}

juce::String Song::makeUid()
{
    return juce::Uuid().toString().toLowerCase().removeCharacters ("-");
}

// Splits at commas and semicolons and keeps everything else, spaces included: "Intro,Verse;Chorus"
// gives three names, and "A,,B" gives "A", an empty name and "B". Text that is empty or only
// spaces gives "Part 1".
juce::StringArray Song::splitDefaultParts (const juce::String& optionText)
{
    juce::StringArray names;

    if (optionText.trim().isEmpty())
    {
        names.add ("Part 1");
        return names;
    }

    juce::String token;

    for (auto p = optionText.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == ',' || c == ';')
        {
            names.add (token);
            token.clear();
        }
        else
        {
            token += juce::String::charToString (c);
        }
    }

    // The last name has no separator after it and is added here.
    names.add (token);
    return names;
}

// Roots count semitones up from C, so 3 gives "D#/Eb"; a value outside 0 to 11 gives "C".
juce::String Song::getKeyName (int root)
{
    static const char* const keys[] = { "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" };
    return juce::isPositiveAndBelow (root, 12) ? keys[root] : "C";
}

//==============================================================================
void Song::writeTimeOverride (juce::XmlElement& e, bool overrideTime, float bpm, int sigNum, int sigDen)
{
    // Tempo and time signature are written even when the override is off, so the values are still
    // there when it is turned on again.
    e.setAttribute ("overrideTime", overrideTime ? 1 : 0);
    e.setAttribute ("bpm", (double) bpm);
    e.setAttribute ("sigNum", sigNum);
    e.setAttribute ("sigDen", sigDen);
}

// The attribute names must stay the same as those read in restoreFromXml, odd spellings included,
// or saved values fall back to their defaults. The index of the selected part is not written.
std::unique_ptr<juce::XmlElement> Song::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::song);
    e->setAttribute ("songName", name);
    e->setAttribute ("songArtist", artist);
    writeTimeOverride (*e, overrideTime, bpm, sigNum, sigDen);
    e->setAttribute ("rootNote", rootNote);
    e->setAttribute ("usesMinorKey", usesMinorKey ? 1 : 0);
    e->setAttribute ("transpose", transpose);
    e->setAttribute ("backingTrack", backingTrack);
    e->setAttribute ("uid", uid);
    e->setAttribute ("locked", locked ? 1 : 0);
    e->setAttribute ("sendPC", sendPC ? 1 : 0);
    e->setAttribute ("pcToSend", pcToSend);
    e->setAttribute ("bankToSend", bankToSend);
    e->setAttribute ("songCordsLyrics", lyricsFile);

    for (auto* p : parts)
        e->addChildElement (p->createXml().release());

    // The script element is written for each song, with or without source text.
    auto* script = e->createNewChildElement (DocumentNames::scriptContent);
    script->addTextElement (getSourceForDocument());
    return e;
}

// Builds the song on its own and hands it to the caller; it is not added to the collection here.
// Attributes that are absent get the defaults given at each read, such as 120 bpm and 4/4.
std::unique_ptr<Song> Song::restoreFromXml (SetlistCollection* collection, const juce::XmlElement& element, bool importing,
                                            const std::map<juce::String, juce::String>* uidMap)
{
    auto song = std::make_unique<Song> (collection, element.getStringAttribute ("songName"));
    // The constructor has already added the default parts, which would otherwise stand in front of
    // the parts read from the file.
    song->parts.clear();

    // Nothing compiles while the song is built.
    song->setCompileEnabled (false);

    song->artist = element.getStringAttribute ("songArtist");
    song->overrideTime = element.getBoolAttribute ("overrideTime", false);
    song->bpm = (float) element.getDoubleAttribute ("bpm", 120.0);
    song->sigNum = element.getIntAttribute ("sigNum", 4);
    song->sigDen = element.getIntAttribute ("sigDen", 4);
    song->rootNote = element.getIntAttribute ("rootNote", 0);
    song->usesMinorKey = element.getBoolAttribute ("usesMinorKey", false);
    song->transpose = element.getIntAttribute ("transpose", 0);
    song->backingTrack = element.getStringAttribute ("backingTrack");

    // An imported song keeps the fresh uid from the constructor, so it cannot share one with the
    // song it came from. An element without a uid also keeps the fresh one.
    if (! importing && element.hasAttribute ("uid"))
        song->uid = element.getStringAttribute ("uid");

    song->locked = element.getBoolAttribute ("locked", false);
    song->sendPC = element.getBoolAttribute ("sendPC", false);
    song->pcToSend = element.getIntAttribute ("pcToSend", 0);
    song->bankToSend = element.getIntAttribute ("bankToSend", 0);
    song->lyricsFile = element.getStringAttribute ("songCordsLyrics");

    juce::String script;
    bool hasScript = false;

    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName (DocumentNames::songPart))
        {
            // The part gets the new song as its owner, and the list takes over the part.
            song->parts.add (SongPart::restoreFromXml (song.get(), *child, importing, uidMap).release());
        }
        else if (child->hasTagName (DocumentNames::scriptContent))
        {
            // The texts of several script elements are joined in document order.
            script += child->getAllSubText();
            hasScript = true;
        }
    }

    if (hasScript)
        song->setSource (script);

    // Compiling is enabled again before the one compile, which is left out when scripting is
    // disabled for the context.
    song->setCompileEnabled (true);

    if (! (collection != nullptr && collection->getContext().state().scriptingDisabled.load()))
        song->compileAfterReading();

    return song;
}

//==============================================================================
int Song::getPartIndexByName (const juce::String& partName) const
{
    for (int i = 0; i < parts.size(); ++i)
        if (parts[i]->getName() == partName)
            return i;

    return -1;
}

// Refuses an index out of range and changes nothing then. Selecting the current part again is
// allowed and still activates it, which removeCurrentPart relies on when another part has moved
// into the same index.
bool Song::selectPart (int index)
{
    if (! juce::isPositiveAndBelow (index, parts.size()))
        return false;

    const int old = currentPartIndex;
    currentPartIndex = index;

    // While the collection loads, only the index is stored: nothing is activated, marked as
    // changed or announced.
    if (collection != nullptr && collection->isLoading())
        return true;

    // The part is activated before anyone is told, so listeners find the new part already in
    // force.
    parts[index]->activate();
    markGigChanged();

    auto* context = findContext();

    if (auto* extensions = context != nullptr ? context->state().extensionEvents.load() : nullptr)
        extensions->songPartChanged (old, index);

    // The gig script and the song's own script each get the callback, with the old and the new
    // index.
    if (auto* gigScript = context != nullptr ? context->findGigScript() : nullptr)
        gigScript->queueCallback (gigScript->songPartCallback, { "$songpart", old, index }, withIndices (old, index));

    fireSongPartChanged (old, index);

    broadcast (NotificationNames::songOrPartSwitched);

    // This announcement is made only for a real change of index, unlike the notices above.
    if (index != old && collection != nullptr && collection->getCurrentSetlist() != nullptr)
        collection->announcePartSelected (index);

    return true;
}

SongPart* Song::addPart (const juce::String& partName)
{
    auto* part = new SongPart (this, partName);

    // Taken from the last part before the new one is added, since getLast would otherwise return
    // the new part itself. A song without parts has nothing to copy.
    if (auto* last = parts.getLast())
        part->setRackspaceAndVariation (last->rackspaceIndex, last->variationIndex, false);

    parts.add (part);
    selectPart (parts.size() - 1);
    return part;
}

// Removes the selected part and closes the gap in the program changes of each setlist that holds
// this song. The only part of a song cannot be removed.
bool Song::removeCurrentPart()
{
    if (parts.size() <= 1 || currentPartIndex < 0 || currentPartIndex >= parts.size())
        return false;

    const int removed = currentPartIndex;

    if (collection != nullptr)
    {
        // The assignments are moved while the part list still has its old length, because the loop
        // below runs over the old indices.
        for (int s = 0; s < collection->getNumSetlists(); ++s)
        {
            auto* setlist = collection->getSetlist (s);
            const int songIndex = setlist->indexOfSong (this);

            if (songIndex < 0)
                continue;

            setlist->setProgramChange (songIndex, removed, -1, 0, true);

            // Goes upwards so that each slot is already empty when the next part's number moves
            // into it. If part 1 of four is removed and part 2 has program 12, the number is
            // cleared from part 2 and then set for part 1.
            for (int j = removed + 1; j < parts.size(); ++j)
            {
                const int value = setlist->getProgramChangeForSongPart (songIndex, j);

                // A negative value means that the part has no program change, and its new slot
                // stays empty.
                if (value >= 0)
                {
                    setlist->setProgramChange (songIndex, j, -1, 0, true);
                    setlist->setProgramChange (songIndex, j - 1, Setlist::programOf (value), Setlist::bankOf (value), true);
                }
            }
        }
    }

    parts.remove (removed, true);
    parts.minimiseStorageOverheads();

    // Only removing the last part needs this: with three parts and index 2 removed, the index
    // becomes 1. Otherwise the following part takes over the same index.
    if (currentPartIndex >= parts.size())
        --currentPartIndex;

    selectPart (currentPartIndex);
    return true;
}

void Song::duplicateCurrentPart()
{
    auto* current = getCurrentSongPart();
    if (current == nullptr)
        return;

    // The copy is made through the part's XML, so it carries what createXml writes. It goes to the
    // end of the list, not next to the original.
    auto xml = current->createXml();
    parts.add (SongPart::restoreFromXml (this, *xml, false, nullptr).release());
    selectPart (parts.size() - 1);
    markGigChanged();
}

// Changes the order but not which part is selected, so nothing is activated. It does not mark the
// gig as changed either; the caller does that.
void Song::movePart (int from, int to)
{
    if (from == to || ! juce::isPositiveAndBelow (from, parts.size()) || ! juce::isPositiveAndBelow (to, parts.size()))
        return;

    auto* current = getCurrentSongPart();
    parts.move (from, to);
    // The current part is found again by its pointer: if part 0 is current and part 2 moves to 0,
    // the index becomes 1. Without a current part the index becomes 0.
    currentPartIndex = juce::jmax (0, parts.indexOf (current));

    // The setlists are told after the move, so they see the new order together with both indices.
    if (collection != nullptr)
        for (int s = 0; s < collection->getNumSetlists(); ++s)
            collection->getSetlist (s)->songPartMoved (this, from, to);
}

// Copies by writing and reading the XML as an import, which gives the copy its own uid. The caller
// owns the copy and has to add it where it belongs.
std::unique_ptr<Song> Song::createDuplicate (const juce::String& newName) const
{
    auto xml = createXml();
    auto copy = restoreFromXml (collection, *xml, true, nullptr);
    copy->name = collection != nullptr ? collection->makeUniqueSongName (newName) : newName;
    markGigChanged();
    return copy;
}

void Song::setLocked (bool shouldBeLocked)
{
    if (locked == shouldBeLocked)
        return;

    locked = shouldBeLocked;
    markGigChanged();
    broadcast (NotificationNames::songChanged);
}

void Song::setLyricsFile (const juce::String& path)
{
    if (path == lyricsFile)
        return;

    lyricsFile = path;
    markGigChanged();
}

//==============================================================================
juce::Array<juce::MidiMessage> Song::makeSongMidiOutMessages (int channelIndex, int program, int bank)
{
    // Bank select goes first, as controllers 0 and 32, because a receiver applies the bank at the
    // program change that follows. For channel index 2 and program 5 the status bytes are 0xb2,
    // 0xb2 and 0xc2. An index outside 0 to 15 falls back to the first channel, and a program above
    // 127 keeps its low seven bits, so 130 becomes 2.
    const int c = juce::isPositiveAndBelow (channelIndex, 16) ? channelIndex : 0;
    juce::Array<juce::MidiMessage> messages;
    messages.add (juce::MidiMessage (0xb0 | c, 0, ProgramChangeKey::msbOfBank (bank)));
    messages.add (juce::MidiMessage (0xb0 | c, 32, ProgramChangeKey::lsbOfBank (bank)));
    messages.add (juce::MidiMessage (0xc0 | c, program & 0x7f));
    return messages;
}

void Song::sendSongMidiOut() const
{
    if (! sendPC)
        return;

    auto* context = findContext();
    if (context == nullptr)
        return;

    const auto device = context->getStringOption (OptionKeys::songMidiOutDev);
    auto output = device.isNotEmpty() ? MIDIMessageSender::findOutput (device) : nullptr;

    // Without a chosen device, or when the chosen one is not found, nothing is sent and the lamp
    // stays dark.
    if (output == nullptr)
        return;

    // The option counts channels from 1 and the messages from 0; an option of 0 gives -1, which
    // ends up as the first channel.
    for (auto& m : makeSongMidiOutMessages (context->getIntOption (OptionKeys::songMidiOutCh) - 1, pcToSend, bankToSend))
        output->sendMessageNow (m);

    MIDIControlListener::hostOf (*context).lightMidiOutLamp();
}

void Song::collectUsedRackspaces (juce::Array<int>& rackspaceIndices) const
{
    // Adds to what the caller's array already holds, so one array can gather several songs. A
    // negative index means that the part has no rackspace.
    for (auto* p : parts)
        if (p->rackspaceIndex >= 0)
            rackspaceIndices.addIfNotAlreadyThere (p->rackspaceIndex);
}

//==============================================================================
KVScriptRackspace* Song::getOwningRackSpace()
{
    // The rackspace is looked up on each call, as the song belongs to whichever one is current in
    // the gig.
    auto* context = findContext();
    auto* g = context != nullptr ? context->findGig() : nullptr;
    return g != nullptr ? g->getCurrentRackspace() : nullptr;
}

void Song::markOwnerChanged()
{
    markGigChanged();
}

void Song::resolveOwnerCallbacks()
{
    // Each binding gets a new number, by which a delayed clear can tell that it belongs to an
    // earlier one.
    ++bindingGeneration;

    int address = -1, extra = 0;
    // An address of -1 stands for a script without this callback.
    songPartCallback = getRuntimeEngine().findCallbackFunction ("$songpart", address, extra) ? address : -1;

    bindMidiEventCallbacks();
}

void Song::clearOwnerCallbacks()
{
    // The address is reset at once on whichever thread this runs; only the tables may have to
    // wait.
    songPartCallback = -1;

    // The tables belong to the message thread; a stop on the script thread (a run-time
    // error) drops them there, unless the script has been started again meanwhile.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        clearMidiEventCallbacks();
        return;
    }

    // The delayed clear goes through the lifeline and not through a plain pointer, since the song
    // may be deleted before it runs. If a stop happens in generation 3 and the script is bound
    // again as 4, the numbers differ and the new tables stay.
    juce::MessageManager::callAsync ([weak = getLifeline(), generation = bindingGeneration.load()]
    {
        weak->callAs<Song> ([generation] (Song& song)
        {
            if (song.bindingGeneration.load() == generation)
                song.clearMidiEventCallbacks();
        });
    });
}

void Song::releaseEventSources()
{
    KVScriptManager::releaseEventSources();
    clearOwnerCallbacks();
}

void Song::bindMidiEventCallbacks()
{
    // The old tables go first, so none remains when the services are absent or a device has lost
    // its alias.
    clearMidiEventCallbacks();

    auto* services = ScriptHostServices::getInstance();
    if (services == nullptr)
        return;

    // The dispatch tables are prepared before the first rebuild below.
    MidiEventScriptCallbackSystem::initialiseDispatchTables();

    for (auto& device : services->getMidiInputNames())
    {
        const auto alias = services->getRigAliasForMidiDevice (device);
        // Tables are keyed by alias, so a device without one cannot have any callbacks here. If
        // two devices share an alias, the later table replaces the earlier one.
        if (alias.isEmpty())
            continue;

        auto callbacks = std::make_unique<MidiEventScriptCallbackSystem>();
        // rebuild is given only the alias, so the engine has to be set before it.
        callbacks->runtimeEngine = &getRuntimeEngine();
        callbacks->rebuild (alias);

        // Only tables with callbacks are kept, so an alias missing from the map means that the
        // script does not handle that device.
        if (callbacks->hasCallbacks())
            midiEventCallbacks[alias] = std::move (callbacks);
    }
}

void Song::clearMidiEventCallbacks()
{
    midiEventCallbacks.clear();
}

// The map keeps ownership, so the pointer is good only until the callbacks are next bound or
// cleared. An unknown alias gives null.
const MidiEventScriptCallbackSystem* Song::getMidiEventCallbacks (const juce::String& alias) const
{
    const auto found = midiEventCallbacks.find (alias);
    return found != midiEventCallbacks.end() ? found->second.get() : nullptr;
}

juce::StringArray Song::getMidiEventCallbackAliases() const
{
    juce::StringArray aliases;
    for (auto& entry : midiEventCallbacks)
        aliases.add (entry.first);
    return aliases;
}

void Song::compileAfterReading()
{
    if (! hasScript())
        return;

    CompileResult result;
    compile (result, true);

    // The option silences the message only; the compile has been tried by then, and the song stays
    // loaded after a failure. The message is built from copies of the name and the error text, so
    // it does not need the song to exist when it appears.
    if (result.status != CompileStatus::failed
        || (collection != nullptr && collection->getContext().getBoolOption (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading)))
        return;

    // Songs are read while the setlists are rebuilt: the box waits for the message loop.
    juce::MessageManager::callAsync ([songName = name, message = result.message]
    {
        DialogService::showMessage (DialogService::Icon::warning, "Script error in song: " + songName,
                                    "The script associated with this song has errors and cannot be compiled.\n\n"
                                    "After the gigfile has finished loading, please review the script for this song.\n\n"
                                    + message);
    });
}

void Song::fireActivate()
{
    queueCallback (activateCallback, "$activate");
}

void Song::fireSongPartChanged (int oldIndex, int newIndex)
{
    // Uses the address in the song's own script; selectPart queues the gig script's callback of
    // the same name separately.
    queueCallback (songPartCallback, { "$songpart", oldIndex, newIndex }, withIndices (oldIndex, newIndex));
}
