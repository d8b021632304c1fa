/*
 * Carries out the marker actions of the streaming player: program changes, MIDI and OSC messages,
 * transpose, tempo, transport, widget changes and the moves between rackspaces, songs and parts.
 * registerAll hands the execute functions to the registry under their display names, and the
 * registry's thread later calls them with an engine and a map of values. An execute function first
 * checks that the action is enabled, then reads its values through the typed readers, finds its
 * target through the engine's gig or setlist, and acts. Work on widget captions and ChordPro
 * windows is passed on to the message thread.
 */
#include "internalplugins/streamingplayer/actions/MarkerActionKinds.h"

#include "base/MusicalText.h"
#include "base/OptionKeys.h"
#include "base/StatusMessages.h"
#include "chordpro/ChordProAST.h"
#include "chordpro/ChordProViewer.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "midi/MidiDeviceDelivery.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "osc/OSCUtils.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "widgets/VantorWidget.h"

namespace
{
using Values = MarkerActionKinds::Values;

// Returns a pointer into the map, so it holds only while that entry stays there. Null means the
// key is absent, which lets the readers tell a missing value from an empty one.
const juce::var* find (const Values& values, const juce::String& key)
{
    const auto found = values.find (key);
    return found != values.end() ? &found->second : nullptr;
}

// Null when there is no gig, so callers must check the result before they use it. The pointer is
// fetched anew for each action, because the current rackspace can change between two of them.
RackSpace* targetRackspace (EngineContext& context, bool global)
{
    auto* gig = context.findGig();

    if (gig == nullptr)
        return nullptr;

    if (global)
        return gig->getGlobalRackspace();

    return gig->getCurrentRackspace (false);
}

/** A name the rows show for nothing chosen ("[none]" in a fresh row) counts as none. */
bool isChosen (const juce::String& name)
{
    return name.isNotEmpty() && name != "[none]";
}

/** A marker action that found nothing to act on says so: in the log and on the main
    window's status line. Any thread. */
void reportMissing (const juce::String& kind, const juce::String& what)
{
    const auto text = "Marker action \"" + kind + "\": " + what;
    juce::Logger::writeToLog (text);
    showStatusError (text);
}

/** A switch that setlist mode (or its absence) rules out, told in the main window's
    log of messages and in the log. Any thread. */
void reportIgnored (const juce::String& text)
{
    juce::Logger::writeToLog (text);
    showStatusMessage (text, false);
}

/** Sends to a MIDI target and reports a target that took nothing (the local port's
    loop-back always takes it). */
void sendOrReport (const juce::String& kind, EngineContext& context, RackSpace* rackspace, const juce::String& target,
                   const juce::MidiMessage& message)
{
    if (! MidiDeviceDelivery::sendMidiMessageToDevice (context, rackspace, target, message)
        && target != KVAudioDeviceManager::localPortName)
        reportMissing (kind, "no MIDI target \"" + target + "\" (no open MIDI output and no MIDI block with that handle)");
}

/** A standard MIDI message length from its status byte (the low seven bits count
    when the byte is below 0x80). */
int messageLength (int status)
{
    // Sets the top bit so that a bare data byte is measured as a status: 0x45 becomes 0xc5 and
    // gives 2.
    if (status < 0x80)
        status |= 0x80;

    // The tests run upwards, so each one covers only what the earlier ones let through: 0x90 gives
    // 3, 0xc5 gives 2 and 0xe0 gives 3 again. From 0xf0 on the length depends on the exact status,
    // and 0xf8 falls through to 1.
    if (status < 0xc0) return 3;
    if (status < 0xe0) return 2;
    if (status < 0xf0) return 3;
    if (status == 0xf1 || status == 0xf3) return 2;
    if (status == 0xf2) return 3;
    return 1;
}

//==============================================================================
void displayMessage (EngineContext*, Values& values)
{
    // An action without an "actionEnabled" value counts as enabled, since the reader's default is
    // true.
    if (! MarkerActionKinds::isActionEnabled (values))
        return;

    showStatusMessage (MarkerActionKinds::getStringValue (values, "Display", {}), true);
}

// Works in two ways. With "External" set, it builds raw MIDI messages and sends them to the chosen
// target. Otherwise nothing is sent out, and the program change is handed to the setlists or the
// gig as if it were a command to this engine.
void sendProgramChange (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr)
        return;

    // Keys are compared with their case, so "PC", "External" and "Global" must be spelled as the
    // action's values hold them. Send MIDI Message uses "global" in lower case.
    const int program = MarkerActionKinds::getIntValue (values, "PC", 0);
    const int msb = MarkerActionKinds::getIntValue (values, "MSB", 0);
    const int lsb = MarkerActionKinds::getIntValue (values, "LSB", 0);
    const bool sendBank = MarkerActionKinds::getBoolValue (values, "SendBank", false);

    if (MarkerActionKinds::getBoolValue (values, "External", false))
    {
        const auto output = MarkerActionKinds::getStringValue (values, "Output", {}).trim();
        auto* rackspace = targetRackspace (*context, MarkerActionKinds::getBoolValue (values, "Global", false));

        // Checked before the rackspace, so that an action without a target is reported even when
        // no gig is there.
        if (output.isEmpty())
        {
            reportMissing ("Send Program Change", "no MIDI target chosen");
            return;
        }

        if (rackspace == nullptr)
            return;

        // The value counts channels from 1, the status byte from 0: 16 becomes 15. A missing value
        // gives 0 - 1 = -1, which the limit turns into 0, the first channel.
        const int channel = juce::jlimit (0, 15, MarkerActionKinds::getIntValue (values, "Channel", 0) - 1);

        // Controllers 0 and 32 are the high and low bank bytes. They have to go out before the
        // program change, because a receiver applies a bank selection to the program change that
        // follows. The mask keeps each data byte in seven bits, so 130 is sent as 2.
        if (sendBank)
        {
            sendOrReport ("Send Program Change", *context, rackspace, output, juce::MidiMessage (0xb0 + channel, 0, msb & 0x7f));
            sendOrReport ("Send Program Change", *context, rackspace, output, juce::MidiMessage (0xb0 + channel, 32, lsb & 0x7f));
        }

        sendOrReport ("Send Program Change", *context, rackspace, output, juce::MidiMessage (0xc0 + channel, program & 0x7f));
        return;
    }

    auto* gig = context->findGig();

    if (gig == nullptr)
        return;

    // The bank is stored on the gig before the program change is handled, the same order as on the
    // external path.
    if (sendBank)
    {
        gig->setBankSelectLSB (lsb);
        gig->setBankSelectMSB (msb);
    }

    auto* setlists = SetlistCollection::of (*context);

    // The setlists take the program number only in setlist mode and when the collection exists. In
    // the other cases it goes to the gig.
    if (context->isSetlistMode() && setlists != nullptr)
        setlists->handleProgramChange (program);
    else
        gig->handleProgramChange (program);
}

void sendMidiMessage (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr)
        return;

    const auto output = MarkerActionKinds::getStringValue (values, "output", {});
    juce::MidiMessage message;

    // The target is checked first, then the message, so an action that lacks both reports only the
    // target. A missing rackspace further down ends the action without a report.
    if (output.isEmpty())
    {
        reportMissing ("Send MIDI Message", "no MIDI target chosen");
        return;
    }

    if (! MarkerActionKinds::buildMidiMessage (values, message))
    {
        reportMissing ("Send MIDI Message", "no valid MIDI message");
        return;
    }

    if (auto* rackspace = targetRackspace (*context, MarkerActionKinds::getBoolValue (values, "global", false)))
        sendOrReport ("Send MIDI Message", *context, rackspace, output, message);
}

void sendOSCMessage (EngineContext*, Values& values)
{
    // "validAddress" defaults to false, so values that lack the flag send nothing.
    if (! MarkerActionKinds::isActionEnabled (values) || ! MarkerActionKinds::getBoolValue (values, "validAddress", false))
        return;

    const int port = MarkerActionKinds::getIntValue (values, "edtPort", 0);

    // A missing or non-numeric port reads as 0 and ends the action here.
    if (port < 1 || port > 65535)
        return;

    const auto message = OSCUtils::messageFromText (MarkerActionKinds::getStringValue (values, "edtOSCMessage", {}));
    OSCUtils::sendMessage (message, MarkerActionKinds::getStringValue (values, "edtIPAddress", "127.0.0.1"), port, false);
}

void setGlobalTranspose (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr || context->findGig() == nullptr)
        return;

    auto& gig = *context->findGig();
    const int transpose = MarkerActionKinds::getIntValue (values, "transpose", 0);

    // A marker that repeats the current transposition does no work. The new value must be stored
    // before updateTranspose is called, as the call itself is given none.
    if (transpose != gig.globalTranspose.load())
    {
        gig.globalTranspose.store (transpose);
        gig.updateTranspose();
    }
}

void setGlobalBPM (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr || context->findGig() == nullptr)
        return;

    // The tempo falls back to 120 only when "bpm" is absent. A text that isn't a number reads as
    // 0.
    context->findGig()->setTempo ((float) MarkerActionKinds::getDoubleValue (values, "bpm", 120.0), false);
}

void metronomeOnOff (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr || context->findGig() == nullptr)
        return;

    // Sets a state instead of toggling it, so passing the same marker twice leaves the metronome
    // as it was. A missing value means off.
    context->findGig()->setMetronomeActive (MarkerActionKinds::getBoolValue (values, "metronome", false));
}

void playheadOnOff (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr || context->findGig() == nullptr)
        return;

    // A set state as well: "1" starts and "0" stops, whatever the playhead did before.
    context->findGig()->setPlaying (MarkerActionKinds::getBoolValue (values, "playhead", false), false);
}

// Null covers several cases at once: no engine, no rackspace, an empty handle or a handle without
// a widget. findWidgetOrReport sorts them out again to word its report.
VantorWidget* findWidget (EngineContext* context, const Values& values)
{
    if (context == nullptr)
        return nullptr;

    auto* rackspace = targetRackspace (*context, MarkerActionKinds::getBoolValue (values, "global", false));
    const auto handle = MarkerActionKinds::getStringValue (values, "handle", {}).trim();

    return rackspace != nullptr && handle.isNotEmpty() ? rackspace->findWidgetByHandle (handle) : nullptr;
}

/** The widget, or a report of the handle that found none. */
VantorWidget* findWidgetOrReport (const juce::String& kind, EngineContext* context, const Values& values)
{
    auto* widget = findWidget (context, values);

    if (widget == nullptr && context != nullptr)
    {
        const bool global = MarkerActionKinds::getBoolValue (values, "global", false);
        const auto handle = MarkerActionKinds::getStringValue (values, "handle", {}).trim();

        // With a handle but no rackspace nothing is reported, since the handle can't be called
        // wrong when there was nowhere to look for it.
        if (handle.isEmpty())
            reportMissing (kind, "no widget handle given");
        else if (targetRackspace (*context, global) != nullptr)
            reportMissing (kind, "no widget \"" + handle + "\" in the " + (global ? "global" : "current") + " rackspace");
    }

    return widget;
}

void setWidgetValue (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values))
        return;

    // The action holds a percentage and the widget takes a fraction: 75 becomes 0.75.
    if (auto* widget = findWidgetOrReport ("Set Widget Value", context, values))
        widget->setValue ((float) (MarkerActionKinds::getDoubleValue (values, "value", 0.0) / 100.0), {});
}

void setWidgetCaption (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values))
        return;

    if (auto* widget = findWidgetOrReport ("Set Widget Caption", context, values))
    {
        // The widget may be gone by the time the message thread gets to it.
        juce::Component::SafePointer<VantorWidget> safe (widget);
        // Copied out here because the values belong to the queued action, which can be finished
        // and gone before the asynchronous call runs.
        const auto caption = MarkerActionKinds::getStringValue (values, "caption", {});

        juce::MessageManager::callAsync ([safe, caption]
        {
            if (auto* w = safe.getComponent())
            {
                w->setCaption (caption, true, false);
                w->binding().updateOSCNameAddress();
            }
        });
    }
}

void switchToRackspace (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr || context->findGig() == nullptr)
        return;

    // In setlist mode this action is ruled out, and that is told as an ordinary message, not as an
    // error. switchToSong has the opposite condition, so at most one of the two takes effect in a
    // given mode.
    if (context->isSetlistMode())
    {
        reportIgnored ("Action: Switch To Rackspace ignored");
        return;
    }

    auto& gig = *context->findGig();
    const auto name = MarkerActionKinds::getStringValue (values, "r", {});
    const auto variationName = MarkerActionKinds::getStringValue (values, "v", {});
    const int index = gig.getRackspaceIndexByName (name);

    // A negative index means that no rackspace has the name. The report distinguishes a name that
    // wasn't found from a row where nothing was chosen.
    if (index < 0)
    {
        reportMissing ("Switch to Rackspace", isChosen (name) ? "no rackspace \"" + name + "\" in the gig" : juce::String ("no rackspace chosen"));
        return;
    }

    // A switch that didn't happen ends the action here. Going on would look up the variation in
    // whichever rackspace is still current.
    if (! gig.switchToRackspace (index, -1, true, nullptr))
        return;

    // Fetched after the switch, so that the variation's name is looked up in the new rackspace and
    // not in the one just left.
    if (auto* rackspace = gig.getCurrentRackspace (false))
    {
        const int variation = rackspace->variations().getVariationIndexByName (variationName);

        // The rackspace switch stands even when the variation isn't found. With "[none]" as the
        // name, no variation is picked and nothing is reported.
        if (variation >= 0)
            rackspace->variations().switchToVariation (variation, true, false, nullptr);
        else if (isChosen (variationName))
            reportMissing ("Switch to Rackspace", "no variation \"" + variationName + "\" in the rackspace \"" + name + "\"");
    }
}

void switchToSong (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr)
        return;

    auto* setlists = SetlistCollection::of (*context);

    // Needs setlist mode and an existing setlist collection; without either one the action is told
    // as ignored.
    if (! context->isSetlistMode() || setlists == nullptr)
    {
        reportIgnored ("Action: Switch To Song ignored");
        return;
    }

    auto* setlist = setlists->getCurrentSetlist();

    if (setlist == nullptr)
        return;

    const auto songName = MarkerActionKinds::getStringValue (values, "s", {});
    const auto partName = MarkerActionKinds::getStringValue (values, "p", {});
    auto* song = setlist->findSongByName (songName);

    if (song == nullptr)
    {
        reportMissing ("Switch to Song", isChosen (songName) ? "no song \"" + songName + "\" in the setlist \"" + setlist->getName() + "\""
                                                             : juce::String ("no song chosen"));
        return;
    }

    const int part = song->getPartIndexByName (partName);

    // An unknown part doesn't stop the action: it is reported, and the song is still selected
    // below with the negative part index. When no part was chosen, the same happens without a
    // report.
    if (part < 0 && isChosen (partName))
        reportMissing ("Switch to Song", "no part \"" + partName + "\" in the song \"" + songName + "\"");

    setlist->selectSong (setlist->indexOfSong (song), part);
}

// Option 0 is next and 1 is previous, for rackspaces or songs depending on the mode. Options 2 and
// 3 are the finer steps: variations outside setlist mode, parts within it. Any other number does
// nothing.
void previousOrNext (EngineContext* context, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values) || context == nullptr || context->findGig() == nullptr)
        return;

    const int option = MarkerActionKinds::getIntValue (values, "option", 0);
    auto& gig = *context->findGig();

    if (! context->isSetlistMode())
    {
        auto* rackspace = gig.getCurrentRackspace (false);

        if (rackspace == nullptr)
            return;

        const int current = gig.getCurrentRackspaceIndex();
        const int variation = gig.getCurrentVariationIndex ();

        if (option == 0 || option == 1)
        {
            // There is no wrap-around. With five rackspaces and the last one current, the target
            // is 4 + 1 = 5, which fails the range check, so nothing happens.
            const int target = current + (option == 0 ? 1 : -1);

            if (target >= 0 && target < gig.getNumRackspaces())
                gig.switchToRackspace (target, 0, true, nullptr);
        }
        else if (option == 2 || option == 3)
        {
            // Stepping past the first or last variation does nothing. Unlike the parts in setlist
            // mode, it doesn't carry over to the neighbouring rackspace.
            const int target = variation + (option == 2 ? 1 : -1);

            if (target >= 0 && target < rackspace->variations().getNumVariations())
                rackspace->variations().switchToVariation (target, true, false, nullptr);
        }

        return;
    }

    auto* setlists = SetlistCollection::of (*context);
    auto* setlist = setlists != nullptr ? setlists->getCurrentSetlist() : nullptr;

    if (setlist == nullptr)
        return;

    // Read once, before anything is selected. Both lambdas count from this index and hold
    // references to the locals, so they may only be called within this function.
    const int songIndex = setlist->getCurrentSongIndex();
    auto nextSong = [&]
    {
        // With three songs the last index is 2, and 2 < 2 is false, so the last song has no next
        // one.
        if (setlist->getNumSongs() >= 2 && songIndex < setlist->getNumSongs() - 1)
            setlist->selectSong (songIndex + 1, 0);
    };
    auto previousSong = [&]
    {
        if (songIndex >= 1)
            setlist->selectSong (songIndex - 1, 0);
    };
    // When this option is set, options 2 and 3 stop at the first and last part of the song.
    const bool partsOnly = context->getBoolOption (OptionKeys::songPartSwitchingOnly);
    auto* song = setlist->getCurrentSong();

    switch (option)
    {
        case 0: nextSong(); break;
        case 1: previousSong(); break;
        case 2:
            // Moves on within the song while a part is left. In a song of four parts, index 3
            // fails 3 < 3 and the step goes to part 0 of the next song. Without a current song,
            // the step goes straight to the songs too.
            if (song != nullptr && song->getCurrentPartIndex() < song->getNumParts() - 1)
                song->selectPart (song->getCurrentPartIndex() + 1);
            else if (! partsOnly)
                nextSong();
            break;
        case 3:
            // At part 0 the step goes to the previous song, and there to its part 0, not to its
            // last part.
            if (song != nullptr && song->getCurrentPartIndex() > 0)
                song->selectPart (song->getCurrentPartIndex() - 1);
            else if (! partsOnly)
                previousSong();
            break;
        default: break;
    }
}

void goToChordProMarker (EngineContext*, Values& values)
{
    if (! MarkerActionKinds::isActionEnabled (values))
        return;

    // Trimmed and put in lower case before the key is made, so " Chorus " and "chorus" lead to the
    // same anchor.
    const auto marker = MarkerActionKinds::getStringValue (values, "marker", {}).trim().toLowerCase();

    if (marker.isEmpty())
        return;

    // The page names a marker's anchor by its key, as the script's ChordPro_GotoMarker
    // reaches it.
    const auto anchor = "Marker_" + ChordProAST::makeKey (marker);

    // The desktop's windows may only be walked on the message thread, so the search runs there,
    // with its own copy of the anchor.
    juce::MessageManager::callAsync ([anchor]
    {
        auto& desktop = juce::Desktop::getInstance();

        // Doesn't stop at the first match: each visible ChordPro window is scrolled.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<KVChordProWindow*> (desktop.getComponent (i)))
                if (window->isVisible())
                    window->getViewer().scrollToAnchor (anchor, 0);
    });
}
} // namespace

//==============================================================================
bool MarkerActionKinds::getBoolValue (const Values& values, const juce::String& key, bool defaultValue)
{
    const auto* value = find (values, key);

    if (value == nullptr)
        return defaultValue;

    // Texts are judged by their first character after any leading spaces. "1", "true" and " Yes"
    // are true; "0", "2", "on" and an empty text are false. Values that aren't text use the
    // conversion of juce::var.
    if (value->isString())
    {
        const auto text = value->toString().trimStart();
        return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
    }

    return (bool) *value;
}

int MarkerActionKinds::getIntValue (const Values& values, const juce::String& key, int defaultValue)
{
    const auto* value = find (values, key);

    if (value == nullptr)
        return defaultValue;

    // The default stands in only for a missing key. A text that is present but not numeric gives
    // 0: " 12 " reads as 12, "abc" as 0.
    return value->isString() ? value->toString().trim().getIntValue() : (int) *value;
}

double MarkerActionKinds::getDoubleValue (const Values& values, const juce::String& key, double defaultValue)
{
    const auto* value = find (values, key);

    if (value == nullptr)
        return defaultValue;

    // As with whole numbers, a text without a number gives 0.0 and not the default.
    return value->isString() ? value->toString().trim().getDoubleValue() : (double) *value;
}

juce::String MarkerActionKinds::getStringValue (const Values& values, const juce::String& key, const juce::String& defaultValue)
{
    const auto* value = find (values, key);
    // A value that is present but empty is returned as empty, so callers that need some text must
    // check for that themselves.
    return value != nullptr ? value->toString() : defaultValue;
}

// Writes to the message only on success. After false, the caller's message is unchanged.
bool MarkerActionKinds::buildMidiMessage (const Values& values, juce::MidiMessage& message)
{
    if (getBoolValue (values, "isSysex", false))
    {
        // The text comes from the gig and may be anything: checked before it is built.
        auto text = getStringValue (values, "long", {});

        if (! validateSysexText (text))
            return false;

        message = createSysexFromText (text);
        return true;
    }

    if (find (values, "short") == nullptr)
        return false;

    // The low byte is the status, the next two are the data bytes. 6569104 is 0x643c90, which
    // unpacks to 0x90, 0x3c, 0x64: a note-on for note 60 with velocity 100. Reading it as a double
    // loses nothing, because 24 bits fit exactly.
    const auto packed = (juce::int64) getDoubleValue (values, "short", 0.0);
    const int status = (int) (packed & 0xff);
    const int length = messageLength (status);
    const juce::uint8 bytes[] = { (juce::uint8) (packed & 0xff), (juce::uint8) ((packed >> 8) & 0xff), (juce::uint8) ((packed >> 16) & 0xff) };

    // A message must start with a status byte, and one below 0x80 is a data byte.
    if (status < 0x80)
        return false;

    // The length cuts off bytes the status doesn't use: for 0xc0 only the first two of the three
    // are taken.
    message = juce::MidiMessage (bytes, length);
    return true;
}

// The registry finds a kind by its exact display name, so these texts must match the entries of
// getKindNames. A name spelled differently here would make queue refuse the action. The order of
// the calls doesn't matter.
void MarkerActionKinds::registerAll (MarkerActionRegistry& registry)
{
    registry.registerKind ("Display Message", displayMessage);
    registry.registerKind ("Send Program Change", sendProgramChange);
    registry.registerKind ("Set Global Transpose", setGlobalTranspose);
    registry.registerKind ("Switch to Rackspace", switchToRackspace);
    registry.registerKind ("Set Global BPM", setGlobalBPM);
    registry.registerKind ("Set Widget Value", setWidgetValue);
    registry.registerKind ("Set Widget Caption", setWidgetCaption);
    registry.registerKind ("Switch to Song", switchToSong);
    registry.registerKind ("Metronome On/Off", metronomeOnOff);
    registry.registerKind ("Playhead On/Off", playheadOnOff);
    registry.registerKind ("Go to ChordPro Marker", goToChordProMarker);
    registry.registerKind ("Send OSC Message", sendOSCMessage);
    registry.registerKind ("Previous or Next", previousOrNext);
    registry.registerKind ("Send MIDI Message", sendMidiMessage);
}
