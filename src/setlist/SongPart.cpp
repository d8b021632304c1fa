/*
 * Stores, restores and activates one step of a song, which points to its rackspace and variation
 * by index. Those indexes shift whenever the gig's rackspaces or variations are deleted or moved,
 * so the last three methods renumber them, and restoreFromXml checks them against the rackspace's
 * uid. Activation runs in a fixed order: switch the rackspace, apply tempo and signature, then
 * send MIDI. The gig and the collection are reached through the owning song at each call, and a
 * null on the way generally means the step is skipped.
 */
#include "setlist/SongPart.h"

#include "base/DocumentNames.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/StatusMessages.h"
#include "chordpro/ChordProAST.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "midi/MidiDeviceDelivery.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"

namespace
{
/** The gig of the song's engine context, or null. */
GigManager* gigOf (const Song* song)
{
    auto* context = song != nullptr ? song->findContext() : nullptr;
    return context != nullptr ? context->findGig() : nullptr;
}

RackSpace* rackspaceAt (const Song* song, int index)
{
    auto* g = gigOf (song);
    // A negative index means no rackspace is assigned and gives null without asking the gig.
    return g != nullptr && index >= 0 ? g->getRackspace (index) : nullptr;
}

juce::String makeNameKey (const juce::String& name)
{
    // The lyrics page's anchor of the name, so that selecting the part scrolls to it.
    return ChordProAST::makeKey (name);
}

bool isLoading (const Song* song)
{
    auto* c = song != nullptr ? song->getCollection() : nullptr;
    return c != nullptr && c->isLoading();
}
} // namespace

SongPart::SongPart (Song* owner, const juce::String& partName) : song (owner)
{
    LifecycleTrace::created ("SongPart");
    setName (partName);

    // Without a song the header's defaults stay: 120 bpm and 4/4.
    if (song != nullptr)
    {
        bpm = song->bpm;
        sigNum = song->sigNum;
        sigDen = song->sigDen;
    }

    if (auto* g = gigOf (song))
    {
        rackspaceIndex = g->getCurrentRackspaceIndex();
        auto* r = rackspaceAt (song, rackspaceIndex);
        variationIndex = r != nullptr ? r->variations().getCurrentVariationIndex() : -1;
    }
}

SongPart::~SongPart()
{
    // A refused activate leaves a raw pointer to this part with the collection, so it is withdrawn
    // before the part is gone.
    if (song != nullptr)
        if (auto* c = song->getCollection())
            c->setPendingActivation (nullptr, this);

    LifecycleTrace::deleted ("SongPart");
}

void SongPart::setName (const juce::String& newName)
{
    // Name and key change together; setting the name alone would leave the lyrics anchor on the
    // old text.
    name = newName;
    nameKey = makeNameKey (name);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SongPart::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::songPart);
    e->setAttribute ("songPartName", name);
    Song::writeTimeOverride (*e, overrideTime, bpm, sigNum, sigDen);
    e->setAttribute ("rackspace", rackspaceIndex);

    // The uid lets restoreFromXml check that the index still means the same rackspace. Without it
    // the indexes are taken as read and no snapshot is restored.
    if (auto* r = rackspaceAt (song, rackspaceIndex))
        e->setAttribute ("rackspaceID", r->getUid());

    e->setAttribute ("variation", variationIndex);

    if (song != nullptr)
    {
        if (auto* c = song->getCollection())
        {
            if (auto* all = c->getAllSongsList())
            {
                // The number is looked up by position in "All Songs"; a song that is not in that
                // list gives -1 and writes no attribute.
                const int songIndex = all->indexOfSong (song);
                const int value = songIndex >= 0 ? all->getProgramChangeForSongPart (songIndex, song->getPartIndex (this)) : -1;

                if (value >= 0)
                    e->setAttribute ("partPC", value);
            }
        }
    }

    e->setAttribute ("midiOut", TargetedMidiMessage::listToText (midiMessages));

    if (snapshot != nullptr)
        e->addChildElement (snapshot->createXml().release());

    return e;
}

std::unique_ptr<SongPart> SongPart::restoreFromXml (Song* song, const juce::XmlElement& element, bool importing,
                                                    const std::map<juce::String, juce::String>* uidMap)
{
    // The constructor fills in the song's tempo and the gig's current rackspace, and the lines
    // below replace them all. A missing "bpm" therefore becomes 0, not the song's tempo, and a
    // missing "rackspace" becomes -1.
    auto part = std::make_unique<SongPart> (song, element.getStringAttribute ("songPartName"));
    part->overrideTime = element.getBoolAttribute ("overrideTime", false);
    part->bpm = (float) element.getDoubleAttribute ("bpm", 0.0);
    part->sigNum = element.getIntAttribute ("sigNum", 0);
    part->sigDen = element.getIntAttribute ("sigDen", 0);
    part->rackspaceIndex = element.getIntAttribute ("rackspace", -1);
    part->variationIndex = element.getIntAttribute ("variation", -1);
    auto uid = element.getStringAttribute ("rackspaceID");

    auto* g = gigOf (song);
    auto* presetXml = element.getChildByName (DocumentNames::variation);
    RackSpace* snapshotOwner = nullptr;

    if (importing && uid.isNotEmpty())
    {
        // Translates the file's uid to the one used in this gig; a uid that is unmapped or mapped
        // to empty text is looked up as it stands.
        if (uidMap != nullptr)
        {
            auto it = uidMap->find (uid);
            if (it != uidMap->end() && it->second.isNotEmpty())
                uid = it->second;
        }

        auto* r = g != nullptr ? g->getRackspaceByUid (uid) : nullptr;

        if (r == nullptr)
        {
            // The rackspace is not in this gig, so the part stays unassigned rather than pointing
            // at whatever has that index here.
            part->rackspaceIndex = part->variationIndex = -1;
        }
        else
        {
            // The file's index counts in another gig: a part stored with rackspace 1 gets 5 if
            // that uid sits at 5 here.
            part->rackspaceIndex = g->getRackspaceIndex (r);

            // The cast turns -1 into a huge number, so one comparison rejects both ends. With two
            // variations, a stored 3 becomes 0, and the snapshot is dropped because no owner is
            // set.
            if ((unsigned) part->variationIndex < (unsigned) r->variations().getNumVariations())
                snapshotOwner = r;
            else
                part->variationIndex = 0;
        }
    }
    else if (part->rackspaceIndex >= 0 && part->variationIndex >= 0 && uid.isNotEmpty())
    {
        // Within the same gig, index and uid must lead to the same rackspace and the variation
        // must exist; otherwise both indexes become -1 and the snapshot is not restored.
        auto* byIndex = rackspaceAt (song, part->rackspaceIndex);
        auto* byUid = g != nullptr ? g->getRackspaceByUid (uid) : nullptr;

        if (byIndex != nullptr && byIndex == byUid && part->variationIndex < byIndex->variations().getNumVariations()
             && byIndex->variations().getVariation (part->variationIndex) != nullptr)
            snapshotOwner = byIndex;
        else
            part->rackspaceIndex = part->variationIndex = -1;
    }

    if (snapshotOwner != nullptr && presetXml != nullptr)
    {
        int ignoredProgram = -1;
        part->snapshot = RackSpacePreset::restoreFromXml (*presetXml, snapshotOwner, ignoredProgram);
    }

    TargetedMidiMessage::parseList (element.getStringAttribute ("midiOut"), part->midiMessages, ",;");
    return part;
}

//==============================================================================
void SongPart::broadcastChange() const
{
    if (auto* c = song != nullptr ? song->getCollection() : nullptr)
        c->broadcast (NotificationNames::songPartChanged);
}

// The first override found wins: a part at 90 bpm in a song at 120 plays at 90, and without its
// own override it plays at 120. With neither, the gig's own values come back. Tempo and signature
// are taken from the same source, not mixed.
void SongPart::applyTimeProperties() const
{
    auto* g = gigOf (song);
    if (g == nullptr)
        return;

    if (overrideTime)
    {
        g->setTempo (bpm, true);
        g->setTimeSignatureNumerator (sigNum, true);
        g->setTimeSignatureDenominator (sigDen, true);
    }
    else if (song != nullptr && song->overrideTime)
    {
        g->setTempo (song->bpm, true);
        g->setTimeSignatureNumerator (song->sigNum, true);
        g->setTimeSignatureDenominator (song->sigDen, true);
    }
    else
    {
        g->setTempo (-1.0f, false);
        g->setTimeSignatureNumerator (0, false);
        g->setTimeSignatureDenominator (-1, false);
    }
}

bool SongPart::activate()
{
    auto* collection = song != nullptr ? song->getCollection() : nullptr;
    const bool setlistMode = collection != nullptr && collection->getContext().isSetlistMode();

    // This selection replaces any part still waiting for a switch to end; otherwise the older one
    // could take over later.
    if (collection != nullptr)
        collection->setPendingActivation (nullptr, nullptr);

    if (setlistMode)
    {
        if (auto* g = gigOf (song))
        {
            // The snapshot is lent as a raw pointer and stays owned by this part; it is null when
            // there is none.
            const bool switched = g->trySwitchToRackspace (rackspaceIndex, variationIndex, false, snapshot.get());

            // Refused because another switch runs (a program change on another input, a
            // script): this selection is the latest, so it is retried when that switch
            // has ended, and tempo and MIDI go out with it then.
            if (! switched && collection != nullptr && g->isSwitching() && rackspaceAt (song, rackspaceIndex) != nullptr)
            {
                // Waiting helps only if another switch is running and the rackspace exists. Any
                // other refusal, such as an index of -1, falls through, so tempo and MIDI still
                // apply.
                collection->setPendingActivation (this, nullptr);
                return false;
            }
        }
    }

    applyTimeProperties();

    // Sent last, so the messages follow the switch to the rackspace whose blocks they may address.
    if (setlistMode)
        sendMidiMessages (midiMessages);

    return true;
}

void SongPart::sendMidiMessages (const juce::Array<TargetedMidiMessage>& messages) const
{
    if (messages.isEmpty())
        return;

    // May be null for an unassigned part; only a missing context stops the sending.
    auto* rackspace = rackspaceAt (song, rackspaceIndex);
    auto* context = song != nullptr ? song->findContext() : nullptr;

    if (context == nullptr)
        return;

    for (const auto& m : messages)
        MidiDeviceDelivery::sendMidiMessageToDevice (*context, rackspace, m.target, m.message);
}

juce::String SongPart::checkMidiTargets() const
{
    if (midiMessages.isEmpty())
        return {};

    auto* rackspace = rackspaceAt (song, rackspaceIndex);

    if (rackspace == nullptr)
        return "No rackspace assigned. Please assign a rackspace to this song part.";

    juce::StringArray found;

    for (const auto& m : midiMessages)
    {
        // A target used by several messages is resolved once.
        if (found.contains (m.target))
            continue;

        const auto nodeId = rackspace->getNodeIdByHandleName (m.target);
        auto* processor = nodeId != 0 ? rackspace->getProcessorForNode (nodeId) : nullptr;

        // A cast of a null processor gives null, so a name that matches no block is still looked
        // up among the MIDI outputs.
        if (dynamic_cast<MIDIMessageReceiver*> (processor) != nullptr || dynamic_cast<MIDIMessageSender*> (processor) != nullptr
             || MIDIMessageSender::findOutput (m.target) != nullptr)
        {
            found.add (m.target);
            continue;
        }

        return "Block or device: '" + m.target + "' does not exist in rackspace: '" + rackspace->getName() + "'";
    }

    return {};
}

void SongPart::setRackspaceAndVariation (int newRackspace, int newVariation, bool quiet)
{
    auto* collection = song != nullptr ? song->getCollection() : nullptr;

    if (collection == nullptr || ! collection->getContext().isSetlistMode())
        return;

    // Choosing the same pair again returns here, which also keeps the snapshot.
    if (newRackspace == rackspaceIndex && newVariation == variationIndex)
        return;

    if (auto* r = rackspaceAt (song, newRackspace))
    {
        if ((unsigned) newVariation < (unsigned) r->variations().getNumVariations())
        {
            // The snapshot belongs to the old pair. It must go, and the new indexes must be
            // stored, before activate hands all three to the switch.
            snapshot.reset();
            rackspaceIndex = newRackspace;
            variationIndex = newVariation;

            if (collection != nullptr)
                if (auto* current = collection->getCurrentSong())
                    if (current == song && current->getCurrentSongPart() == this)
                        activate();
        }
    }

    if (! quiet && ! isLoading (song))
        broadcastChange();
}

//==============================================================================
void SongPart::takeSnapshot()
{
    auto* r = rackspaceAt (song, rackspaceIndex);
    if (r == nullptr)
        return;

    // Taken from the part's own rackspace, which need not be the gig's current one; an earlier
    // snapshot is replaced.
    snapshot = std::make_unique<RackSpacePreset> (r, "internal");
    broadcastChange();
    showStatusMessage ("Created snapshot", true);
}

void SongPart::clearSnapshot (bool quiet)
{
    // Dropped before activate, which then switches to the plain variation. With quiet set there is
    // no broadcast or activation, so what is sounding stays as it is.
    snapshot.reset();

    if (! quiet)
    {
        broadcastChange();
        activate();
    }

    showStatusMessage ("Snapshot deleted", true);
}

void SongPart::updateVariationFromSnapshot()
{
    if (snapshot == nullptr)
        return;

    // The order matters: the snapshot's values are applied first, captureWidgetValues then stores
    // them in the variation, and only after that can the snapshot be dropped.
    snapshot->apply (false);

    auto* r = rackspaceAt (song, rackspaceIndex);
    if (r == nullptr)
        return;

    if (auto* v = r->variations().getVariation (r->variations().getCurrentVariationIndex()))
        v->captureWidgetValues();

    snapshot.reset();
    showStatusMessage ("Variation updated from snapshot", true);
    broadcastChange();
}

//==============================================================================
void SongPart::rackspaceDeleted (int deletedIndex, int newCurrentRackspace, int newCurrentVariation)
{
    // If rackspace 2 is deleted, a part on 4 moves to 3 and a part on 1 stays. A part on 2 takes
    // the new current pair, or -1 for both when no rackspace is left. The new index is stored as
    // given, so it must already count without the deleted rackspace.
    if (rackspaceIndex == deletedIndex)
    {
        snapshot.reset();
        rackspaceIndex = newCurrentRackspace;
        variationIndex = newCurrentRackspace >= 0 ? newCurrentVariation : -1;
    }
    else if (rackspaceIndex > deletedIndex)
    {
        --rackspaceIndex;
    }
}

void SongPart::rackspaceMoved (int from, int to)
{
    // An unassigned part stays at -1. The snapshot is kept, because the part stays on the same
    // rackspace and only its number changes.
    if (rackspaceIndex < 0 || from == to)
        return;

    // Moving 1 to 4 sends a part on 1 to 4 and parts on 2, 3 and 4 down by one; 0 and 5 stay.
    // Moving 4 to 1 sends parts on 1, 2 and 3 up by one.
    if (rackspaceIndex == from)
        rackspaceIndex = to;
    else if (from < to && rackspaceIndex > from && rackspaceIndex <= to)
        --rackspaceIndex;
    else if (to < from && rackspaceIndex >= to && rackspaceIndex < from)
        ++rackspaceIndex;
}

void SongPart::variationDeleted (int rackspace, int deletedVariation, int newCurrentVariation)
{
    if (rackspaceIndex != rackspace)
        return;

    // Only a part on the deleted variation loses its snapshot. If variation 1 goes, a part on 2
    // moves to 1 with its snapshot, and a part on 0 is unchanged.
    if (variationIndex == deletedVariation)
    {
        snapshot.reset();
        variationIndex = newCurrentVariation;
    }
    else if (variationIndex > deletedVariation)
    {
        --variationIndex;
    }
}
