#include "engine/BackgroundRackspace.h"
#include "base/AudioThreadCode.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "engine/RackSpaceState.h"

#include "KvResources.h"
#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MetronomeClickPlayer.h"
#include "engine/AudioCallbackHub.h"
#include "engine/GigManager.h"
#include "engine/IOAudioProcessor.h"
#include "engine/OutputRecorder.h"
#include "base/NotificationNames.h"

BackgroundRackspace::BackgroundRackspace (EngineContext& engineContext)
    : RackSpace (engineContext, "Background", "/Background")
{
    LifecycleTrace::created ("BackgroundRackspace");

    // The hub moves the play head on before every piece, so the player need not, and
    // may rest while the rackspace has nothing to play.
    getPlayback().setPlayerDuties (false, true);

    if (auto* player = getPlayback().getPlayer())
    {
        hubPlayer = player;
        clickMaySound = &hubPlayer->getSoundStartFlag();
        clickMaySound->store (true);
        // The gig is attached to the context once, before its background rackspace is
        // made, and outlives it: the hub moves its play head on itself, reaching
        // nothing of the rackspace. A rackspace made outside a gig looks for one in
        // each block.
        if (auto* g = context.findGig())
            hubPlayer->setPieceStartStep (&GigManager::RackSpacePlayHead::advanceStep, &g->playHead);
        else
            hubPlayer->setPieceStartStep (&BackgroundRackspace::pieceStarts, this);
    }

    accentPlayer = addPlayer (accentNodeId);
    loadMetronomeAccentSound (context.getStringOption (OptionKeys::metronomeAccentFile));

    beatPlayer = addPlayer (beatNodeId);
    loadMetronomeBeatSound (context.getStringOption (OptionKeys::metronomeBeatFile));

    setMetronomeLevel (context.getIntOption (OptionKeys::metronomeVolume));
    routeMetronomeToOutputs();

    if (getState().getOmniMidiInNodeId() != 0)
        removePlugin (getState().getOmniMidiInNodeId(), false);

    getState().setOmniMidiInNodeId (0);
    graphTopologyChanged();
}

BackgroundRackspace::~BackgroundRackspace()
{
    LifecycleTrace::deleted ("BackgroundRackspace");

    // The players outlive this part of the rackspace (the graph goes with its base).
    for (auto* p : { accentPlayer, beatPlayer })
        if (p != nullptr)
            p->setStartFlag (nullptr);
}

MetronomeClickPlayer* BackgroundRackspace::addPlayer (juce::uint32& nodeId)
{
    nodeId = 0;

    // Without a registered click player the metronome stays silent.
    auto player = InternalPluginRegistry::createClickPlayer();
    auto* raw = dynamic_cast<MetronomeClickPlayer*> (player.get());

    if (raw == nullptr)
        return nullptr;

    raw->setStartFlag (clickMaySound);

    player->setRateAndBufferSizeDetails (getGraph()->getSampleRate(), getGraph()->getBlockSize());
    player->prepareToPlay (getGraph()->getSampleRate(), getGraph()->getBlockSize());

    // Adding the node names it after the block and makes this rackspace its owner.
    if (auto* node = addProcessorNode (std::move (player), 0))
    {
        nodeId = node->nodeID.uid;
        return raw;
    }

    nodeId = 0;
    return nullptr;
}

//==============================================================================
void BackgroundRackspace::graphTopologyChanged()
{
    bool own = true;

    forEachGraphNode ([&] (Node* node)
    {
        const auto id = node->nodeID.uid;
        own = own && (id == getState().getAudioInputNodeId() || id == getState().getAudioOutputNodeId() || id == accentNodeId || id == beatNodeId);
    });

    onlyOwnBlocks = own;
    wakeFromRest();
}

KV_AUDIO_THREAD_CODE void BackgroundRackspace::pieceStarts (void* background, int numSamples) noexcept
{
    // (A recording that starts wakes the player itself: see IOAudioProcessor.)
    if (auto* g = static_cast<BackgroundRackspace*> (background)->context.findGig())
        g->playHead.advance (numSamples);
}

KV_AUDIO_THREAD_CODE void BackgroundRackspace::playSilentBlock (int) noexcept
{
    // Right after wouldPlayOnlySilence found the block silent: looked at once more after
    // the rest check starts, so that a change made meanwhile (and its wake) is not missed.
    if (hubPlayer == nullptr)
        return;

    const auto checkStart = hubPlayer->restCheckStarts();

    if (wouldPlayOnlySilence())
        hubPlayer->noteResting (checkStart);
}

KV_AUDIO_THREAD_CODE bool BackgroundRackspace::wouldPlayOnlySilence() const noexcept
{
    if (! onlyOwnBlocks.load (std::memory_order_relaxed))
        return false;

    if (getState().getAudioInputBlock() != nullptr && getState().getAudioInputBlock()->isRecordingInputs())
        return false;

    // Lowered before the players are read: a player that starts meanwhile raises it
    // again after it has stopped being silent, so either this read sees it play or the
    // next block finds the flag up.
    if (clickMaySound->load (std::memory_order_relaxed))
    {
        clickMaySound->store (false);

        for (auto* p : { accentPlayer, beatPlayer })
        {
            if (p != nullptr && ! p->isClickSilent())
            {
                clickMaySound->store (true);
                return false;
            }
        }
    }

    return true;
}

//==============================================================================
std::unique_ptr<juce::InputStream> BackgroundRackspace::createBuiltInClickStream (bool accent)
{
    // The stream reads the stored bytes in place.
    if (accent)
        return std::make_unique<juce::MemoryInputStream> (KvResources::sounds_metronome_accent_wav,
                                                          (size_t) KvResources::sounds_metronome_accent_wavSize, false);

    return std::make_unique<juce::MemoryInputStream> (KvResources::sounds_metronome_beat_wav,
                                                      (size_t) KvResources::sounds_metronome_beat_wavSize, false);
}

void BackgroundRackspace::loadClickSound (MetronomeClickPlayer* player, const juce::String& path, bool accent)
{
    if (player == nullptr)
        return;

    player->setClickActive (false);

    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);

        if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            if (player->loadClickFile (path, file.getFullPathName()))
            {
                player->setClickActive (true);
                return;
            }
    }

    // A missing file falls back silently; one that exists but fails has been reported
    // by the player.
    player->loadClickFromStream (createBuiltInClickStream (accent));
    player->setClickActive (true);
}

void BackgroundRackspace::loadMetronomeAccentSound (const juce::String& path)
{
    loadClickSound (accentPlayer, path, true);
}

void BackgroundRackspace::loadMetronomeBeatSound (const juce::String& path)
{
    loadClickSound (beatPlayer, path, false);
}

void BackgroundRackspace::routeMetronomeToOutputs()
{
    for (auto id : { accentNodeId, beatNodeId })
        if (id != 0)
            removeAllConnectionsOfNode (id);

    juce::BigInteger channels;
    channels.parseString (context.getStringOption (OptionKeys::metronomeChannels).retainCharacters ("01"), 2);

    for (int i = channels.findNextSetBit (0); i >= 0; i = channels.findNextSetBit (i + 1))
    {
        if (accentNodeId != 0)
            addConnection (accentNodeId, 0, getState().getAudioOutputNodeId(), i);

        if (beatNodeId != 0)
            addConnection (beatNodeId, 0, getState().getAudioOutputNodeId(), i);
    }
}

void BackgroundRackspace::setMetronomeLevel (int percent)
{
    // Out-of-range levels from the options or a caller never reach the audio.
    const float level = (float) juce::jlimit (0, 100, percent) / 100.0f;

    if (beatPlayer != nullptr)
        beatPlayer->setClickLevel (level);

    if (accentPlayer != nullptr)
        accentPlayer->setClickLevel (level);
}

void BackgroundRackspace::stopClicks() noexcept
{
    for (auto* p : { accentPlayer, beatPlayer })
    {
        if (p != nullptr)
        {
            p->stopClick();
            p->rewindClick();
        }
    }
}

void BackgroundRackspace::playClick (bool accent) noexcept
{
    stopClicks();

    if (auto* p = accent ? accentPlayer : beatPlayer)
        p->playClick();
}

//==============================================================================

juce::File BackgroundRackspace::makeRecordingFolder() const
{
    auto& s = context;
    // The same folder the Recording page shows and its "Show" opens.
    const juce::File base (getRecordingsFolderFor (s.getStringOption (OptionKeys::recordFolder)));

    auto* gig = s.findGig();
    const auto title = gig != nullptr ? gig->getDocumentTitle() : juce::String ("Untitled");

    return base.getChildFile (juce::File::createLegalFileName (title.isNotEmpty() ? title : juce::String ("Untitled")))
               .getChildFile (juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M"));
}

bool BackgroundRackspace::isRecording() const
{
    return outputRecording || (getState().getAudioInputBlock() != nullptr && getState().getAudioInputBlock()->hasInputRecorders());
}

bool BackgroundRackspace::startRecording()
{
    if (isRecording())
        return true;

    recordingProblems.clear();
    auto folder = makeRecordingFolder();

    // A second recording in the same minute never writes into the first one's folder.
    if (folder.exists())
        folder = folder.getNonexistentSibling (true);

    recordingFolder = folder;
    const bool folderOk = folder.isDirectory() || folder.createDirectory().wasOk();

    if (! folderOk)
        recordingProblems.add ("Could not create the folder " + folder.getFullPathName());

    const bool inputOk = folderOk && getState().getAudioInputBlock() != nullptr && getState().getAudioInputBlock()->startInputRecording (folder);

    if (folderOk && ! inputOk)
        recordingProblems.add ("The inputs could not be recorded in " + folder.getFullPathName());

    // The outputs record whatever the inputs did.
    auto recorder = std::make_unique<OutputRecorder> (getContext());
    const bool outputOk = folderOk && recorder->start (folder);

    if (folderOk)
        recordingProblems.addArray (recorder->getProblems());

    outputRecording = outputOk;

    if (auto* hub = (&context.getCallbackHub()))
        hub->setOutputTap (outputOk ? std::move (recorder) : nullptr);

    if (inputOk && context.getBoolOption (OptionKeys::recordMIDI))
        context.getHost().startMidiRecording (folder);

    context.broadcast (NotificationNames::rec);
    return inputOk && outputOk;
}

void BackgroundRackspace::stopRecording()
{
    if (! isRecording())
        return;

    if (getState().getAudioInputBlock() != nullptr)
        getState().getAudioInputBlock()->stopInputRecording();

    // The hub deletes the tap outside its lock; the recorders complete their files.
    if (auto* hub = (&context.getCallbackHub()))
        hub->setOutputTap (nullptr);

    outputRecording = false;

    context.getHost().stopMidiRecording();

    context.broadcast (NotificationNames::rec);
}
