/*
 * Keeps the transport's musical position and moves it on once per audio block, by the tempo, by
 * Ableton Link's beat or by the tempo with corrections from an incoming MIDI clock. startTransport
 * clears the counters and requests a start; the audio thread's advance then resets the position,
 * moves it on in the blocks that follow and lets detectBeat report beats to the gig manager. With
 * Link enabled, startWithLink decides in which block playing begins. Notices for the message
 * thread are counted in atomics and broadcast from handleAsyncUpdate.
 */
#include "engine/GigManager.h"
#include "base/AudioThreadCode.h"

#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"

#include <ableton/Link.hpp>

GigManager::RackSpacePlayHead::RackSpacePlayHead (GigManager& o)
    : owner (o)
{
    auto& services = owner.getContext();
    // Without an open device 44100 Hz stands in until updateTempoDerivedValues finds one.
    sampleRate = services.getCurrentDevice() != nullptr ? services.getSampleRate() : 44100.0;
    // Quarter notes per millisecond: 120 bpm gives 120 / 60 / 1000 = 0.002.
    beatsPerMillisecond = bpm.load() / 60.0 / 1000.0;

    link = std::make_unique<ableton::Link> (120.0);
    link->enable (false);
    link->enableStartStopSync (services.getBoolOption (OptionKeys::syncStartStopLink));

    // Link calls these on its own threads: they only note a message or call the gig
    // manager's setters, which are safe on any thread.
    link->setNumPeersCallback ([this] (std::size_t peers)
    {
        linkPeerCount = (juce::uint64) peers;
        noteTimePropertiesChanged();
    });

    link->setTempoCallback ([this] (double newBpm)
    {
        owner.setTempo ((float) newBpm, false);
    });

    link->setStartStopCallback ([this] (bool isPlayingNow)
    {
        owner.setPlaying (isPlayingNow, true);
    });
}

GigManager::RackSpacePlayHead::~RackSpacePlayHead()
{
    // The callbacks capture this object and run on Link's threads, so they are replaced by empty
    // ones before Link is disabled and deleted. The pending update is cancelled last, since a
    // callback may have triggered one until then.
    link->setNumPeersCallback ([] (std::size_t) {});
    link->setTempoCallback ([] (double) {});
    link->setStartStopCallback ([] (bool) {});
    setLinkEnabled (false);
    link.reset();
    cancelPendingUpdate();
}

bool GigManager::RackSpacePlayHead::linkIsEnabled() const noexcept
{
    return linkEnabled.load (std::memory_order_relaxed);
}

void GigManager::RackSpacePlayHead::setLinkEnabled (bool on)
{
    link->enable (on);
    // Link's own answer is kept in an atomic, so that the audio thread can read the state without
    // calling into Link.
    linkEnabled.store (link->isEnabled(), std::memory_order_relaxed);
}

void GigManager::RackSpacePlayHead::noteTimePropertiesChanged() noexcept
{
    // Counted before the update is triggered, so the handler that this trigger causes finds the
    // message.
    pendingTimePropertiesMessages.fetch_add (1, std::memory_order_relaxed);
    triggerAsyncUpdate();
}

void GigManager::RackSpacePlayHead::handleAsyncUpdate()
{
    auto& services = owner.getContext();

    // Taking the count and clearing it is one atomic step: three messages noted before the handler
    // runs give one broadcast, and one noted after the exchange has triggered an update of its
    // own.
    if (pendingAboutToStartMessages.exchange (0) > 0)
        services.broadcast (NotificationNames::aboutToStart);

    if (pendingTimePropertiesMessages.exchange (0) > 0)
        services.broadcast (NotificationNames::timePropertiesChanged);
}

KV_AUDIO_THREAD_CODE juce::Optional<juce::AudioPlayHead::PositionInfo> GigManager::RackSpacePlayHead::getPosition() const
{
    PositionInfo info;
    // The values are read one by one without a lock, so that a caller on the audio thread is never
    // blocked.
    info.setBpm (bpm.load (std::memory_order_relaxed));
    info.setTimeSignature (TimeSignature { timeSigNumerator.load (std::memory_order_relaxed),
                                           timeSigDenominator.load (std::memory_order_relaxed) });
    info.setTimeInSamples (timeInSamples.load (std::memory_order_relaxed));
    info.setTimeInSeconds (timeInSeconds.load (std::memory_order_relaxed));
    info.setEditOriginTime (0.0);
    info.setPpqPosition (ppqPosition.load (std::memory_order_relaxed));
    info.setPpqPositionOfLastBarStart (ppqPositionOfLastBarStart.load (std::memory_order_relaxed));
    info.setIsPlaying (playing.load (std::memory_order_relaxed));
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

//==============================================================================
void GigManager::RackSpacePlayHead::updateTempoDerivedValues()
{
    auto* device = owner.getContext().getCurrentDevice();

    // Without a device the values worked out earlier stay in use.
    if (device == nullptr)
        return;

    // A device that reports no rate yet leaves the last known one in force, which also keeps the
    // division below from meeting zero.
    const double rate = device->getCurrentSampleRate() > 0 ? device->getCurrentSampleRate() : sampleRate.load();
    const double bpms = bpm.load() / 60.0 / 1000.0;
    beatsPerMillisecond = bpms;
    sampleRate = rate;

    const double blockMs = (double) device->getCurrentBufferSizeSamples() / rate * 1000.0;
    // How many audio blocks fit into one clock tick, rounded down. A tick shorter than a block
    // gives 0, which is raised to 1 below because followMidiClock divides by the count.
    const int perTick = blockMs > 0.0 && bpms > 0.0 ? (int) (clockTickQuarters / bpms / blockMs) : 1;
    blocksPerClockTick = juce::jmax (1, perTick);
}

void GigManager::RackSpacePlayHead::startTransport()
{
    timeInSeconds = 0.0;
    ppqPosition = 0.0;
    timeInSamples = 0;
    midiClockTicks = 0;
    clockSyncLost = false;
    clockTickPending = false;
    correctionBlocksLeft = 0;
    correctionPerBlock = 0.0;
    updateTempoDerivedValues();
    // Makes the first playing block call resetPosition instead of adding its length. With
    // lastBeatIndex at -1, beat 0 then counts as a new beat.
    positionInitialised = false;
    lastBeatIndex = -1;
    denominatorInEffect = timeSigDenominator.load();
    numeratorInEffect = timeSigNumerator.load();
    beatTenthsOrigin = 0;
    barOriginBeat = 0;
    quarterOrigin = 0.0;
    barNumber = 0;
    beatInBar = 1;
    lastCountInStep = 0;
    startPending = true;
    // Set last, as the audio thread tests it before it uses the values above. With Link enabled it
    // stays false, and startPending leaves the start to startWithLink.
    playing = ! linkIsEnabled();
}

void GigManager::RackSpacePlayHead::stopTransport()
{
    // Cleared first, so that later blocks leave the position alone; clearing startPending also
    // calls off a start still waiting for Link's bar.
    playing = false;
    startPending = false;
    lastCountInStep = 0;
    timeInSeconds = 0.0;
    ppqPosition = 0.0;
    lastBeatIndex = -1;
    positionInitialised = false;
}

void GigManager::RackSpacePlayHead::midiClockTick() noexcept
{
    if (! midiClockSync.load (std::memory_order_relaxed))
        return;

    // The tick is only noted and counted here. The next block that advances compares the count
    // with its position.
    clockTickPending = true;
    midiClockTicks.fetch_add (1, std::memory_order_relaxed);
}

void GigManager::RackSpacePlayHead::resetPosition() noexcept
{
    ppqPosition = 0.0;
    timeInSamples = 0;
    timeInSeconds = 0.0;
    ppqPositionOfLastBarStart = 0.0;
    beatTenthsOrigin = 0;
    barOriginBeat = 0;
    quarterOrigin = 0.0;
    // Bar 0 means that no bar has begun; the first reported beat raises it to 1.
    barNumber = 0;
    // A changed signature applies at once here, while detectBeat takes it over at a bar start
    // only.
    denominatorInEffect = timeSigDenominator.load (std::memory_order_relaxed);
    numeratorInEffect = timeSigNumerator.load (std::memory_order_relaxed);
    beatInBar = 1;
    // From the next block on, advance adds to the position instead of resetting it.
    positionInitialised = true;
}

//==============================================================================
KV_AUDIO_THREAD_RARE_CODE void GigManager::RackSpacePlayHead::startWithLink (double blockQuarters) noexcept
{
    // A start waits for the Link session's bar boundary while other peers play.
    auto state = link->captureAudioSessionState();
    // The numerator serves as Link's quantum, so the phase runs over one bar of that many beats.
    const double quantum = (double) timeSigNumerator.load (std::memory_order_relaxed);
    const auto now = link->clock().micros();

    if (link->numPeers() != 0)
    {
        double phase = 0.0;

        if (quantum > 0.0)
        {
            // The remainder is taken in whole millionths of a beat, and the quantum is added
            // because C++ keeps the sign of a negative beat. Beat -1.5 with quantum 4: -1500000 +
            // 4000000 = 2500000, a phase of 2.5.
            const auto microBeat = (juce::int64) std::llround (state.beatAtTime (now, quantum) * 1.0e6);
            const auto microQuantum = (juce::int64) std::llround (quantum * 1.0e6);
            phase = (double) (((microBeat % microQuantum) + microQuantum) % microQuantum) / 1.0e6;
        }

        // The bar boundary was passed no longer than one block ago. With blocks of 0.02 quarters,
        // phase 0.013 starts the transport and phase 3.2 goes on waiting.
        if (blockQuarters >= phase)
        {
            startPending = false;
            playing = true;
            noteTimePropertiesChanged();
            resetPosition();
        }
        else
        {
            playing = false;
            const int step = (int) (phase * 10.0);

            // A count-in notice goes out at each half beat: phase 2.53 gives step 25, which
            // qualifies, and 2.61 gives 26, which does not. Further blocks within the same tenth
            // are held back by lastCountInStep.
            if (step != lastCountInStep.load (std::memory_order_relaxed) && step % 5 == 0)
            {
                lastCountInStep = step;
                pendingAboutToStartMessages.fetch_add (1, std::memory_order_relaxed);
                triggerAsyncUpdate();
            }
        }
    }
    else
    {
        // Nobody else is playing, so the session's beat 0 is moved to this moment and the
        // transport starts without waiting. The position is reset by advance, as
        // positionInitialised is still false.
        state.forceBeatAtTime (0.0, now, quantum);
        link->commitAudioSessionState (state);
        startPending = false;
        playing = true;
    }
}

KV_AUDIO_THREAD_RARE_CODE double GigManager::RackSpacePlayHead::linkBeatNow() const noexcept
{
    auto state = link->captureAudioSessionState();
    return state.beatAtTime (link->clock().micros(), (double) timeSigNumerator.load (std::memory_order_relaxed));
}

KV_AUDIO_THREAD_RARE_CODE void GigManager::RackSpacePlayHead::followMidiClock (double ppq) noexcept
{
    // Positive when the clock is ahead of the position, negative when the position has run ahead.
    const double drift = (double) midiClockTicks.load (std::memory_order_relaxed) * clockTickQuarters - ppq;

    if (std::abs (drift) > maxClockDrift)
    {
        // Too far apart to be pulled together. While this is set, advance makes no new
        // corrections; startTransport clears it.
        clockSyncLost = true;
        return;
    }

    const double correction = juce::jlimit (-maxClockCorrection, maxClockCorrection, drift);

    if (correction != 0.0)
    {
        const int blocks = juce::jmax (1, blocksPerClockTick.load (std::memory_order_relaxed));
        // The correction is spread over about one tick's worth of blocks, so the position glides
        // instead of jumping: 0.01 quarters over 5 blocks adds 0.002 to each.
        correctionPerBlock = correction / blocks;
        correctionBlocksLeft = blocks;
    }

    clockTickPending = false;
}

KV_AUDIO_THREAD_CODE void GigManager::RackSpacePlayHead::advanceStep (void* playHead, int numSamples) noexcept
{
    // The cast is unchecked: the pointer handed in must be that of a RackSpacePlayHead.
    static_cast<RackSpacePlayHead*> (playHead)->advance (numSamples);
}

KV_AUDIO_THREAD_CODE void GigManager::RackSpacePlayHead::advance (int numSamples) noexcept
{
    // Only the audio thread moves these on: a store, not a locked add.
    advanceCount.store (advanceCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    const bool linkOn = linkEnabled.load (std::memory_order_relaxed);

    // A stopped transport with no start waiting for Link has nothing more to do.
    if (! playing.load (std::memory_order_relaxed) && ! linkOn)
        return;

    const double bpms = beatsPerMillisecond.load (std::memory_order_relaxed);
    const double rate = juce::jmax (1.0, sampleRate.load (std::memory_order_relaxed));
    // The block's length in quarter notes: 480 samples at 48000 Hz are 10 ms, and at 120 bpm 10 *
    // 0.002 = 0.02.
    const double blockQuarters = (double) numSamples / rate * 1000.0 * bpms;

    // Comes before the test of playing, because a start that was waiting can set it within this
    // very block.
    if (linkOn && startPending.load (std::memory_order_relaxed))
        startWithLink (blockQuarters);

    if (! playing.load (std::memory_order_relaxed))
        return;

    if (! positionInitialised.load (std::memory_order_relaxed))
    {
        // A block that starts the transport only resets: it reports no beat.
        resetPosition();
        return;
    }

    timeInSamples.store (timeInSamples.load (std::memory_order_relaxed) + numSamples, std::memory_order_relaxed);
    double ppq = ppqPosition.load (std::memory_order_relaxed);
    const double previous = ppq;

    if (linkOn)
    {
        // Link supplies the position itself, so neither the block length nor a MIDI clock
        // correction is added.
        ppq = linkBeatNow();
    }
    else
    {
        ppq += blockQuarters;

        if (correctionBlocksLeft > 0)
        {
            --correctionBlocksLeft;
            ppq += correctionPerBlock;
        }

        // Runs after this block's share was added, so a correction worked out here takes effect
        // from the next block.
        if (midiClockSync.load (std::memory_order_relaxed) && clockTickPending.load (std::memory_order_relaxed)
             && ! clockSyncLost.load (std::memory_order_relaxed))
            followMidiClock (ppq);
    }

    ppqPosition.store (ppq, std::memory_order_relaxed);

    // Derived from the position at the current tempo: 4 quarters at 120 bpm give 4 / (0.002 *
    // 1000) = 2 seconds. At tempo 0 the last value stays.
    if (bpms > 0.0)
        timeInSeconds.store (ppq / (bpms * 1000.0), std::memory_order_relaxed);

    // The distance covered, in beats of the signature: over a denominator of 8, 0.02 quarters are
    // 0.04 beats. A position that moved backwards counts as 0.
    detectBeat (juce::jmax (0.0, ppq - previous) * (double) denominatorInEffect * 0.25);
}

void GigManager::RackSpacePlayHead::detectBeat (double blockBeats) noexcept
{
    const double ppq = ppqPosition.load (std::memory_order_relaxed);
    const float beatsPerQuarter = (float) denominatorInEffect * 0.25f;
    // Tenths of a beat, counted from the last change of denominator. In 4/4, position 2.53 gives
    // 25: beat index 2, five tenths into it.
    const int tenths = beatTenthsOrigin + (int) ((ppq - quarterOrigin) * (double) beatsPerQuarter * 10.0);
    // Brings a negative remainder into 0 to 9, so -3 becomes 7. With blocks of 0.25 beats, an end
    // at 3.15 is one tenth in and is reported, while one at 3.35 is three tenths in and is not.
    const int tenthsIntoBeat = ((tenths % 10) + 10) % 10;

    // A beat is reported by the block whose end lies within the first tenth of that
    // beat, or, for blocks longer than a tenth of a beat, by the block in which the
    // beat started; so no beat is skipped whatever the block size.
    if (tenthsIntoBeat != 0 && (double) tenthsIntoBeat * 0.1 >= blockBeats)
        return;

    const int beatIndex = tenths / 10;

    // Several short blocks can end within the same first tenth; the first of them reports the
    // beat.
    if (beatIndex == lastBeatIndex.load (std::memory_order_relaxed))
        return;

    const int numerator = juce::jmax (1, numeratorInEffect);
    // Counted from the beat at which the numerator last changed: origin 8, numerator 3 and beat 12
    // give 4 % 3 + 1 = 2.
    const int inBar = ((beatIndex - barOriginBeat) % numerator) + 1;
    beatInBar.store (inBar, std::memory_order_relaxed);

    if (inBar == 1)
    {
        barNumber.fetch_add (1, std::memory_order_relaxed);
        ppqPositionOfLastBarStart.store (ppq, std::memory_order_relaxed);

        // A new signature takes effect at a bar start.
        const int den = timeSigDenominator.load (std::memory_order_relaxed);

        if (denominatorInEffect != den)
        {
            // Moves the origin here so that earlier beats are not recounted in the new unit. Going
            // from 4 to 8 at beat 16, position 16.0, position 16.5 gives 160 + 10 = 170 tenths,
            // which is beat 17.
            beatTenthsOrigin = beatIndex * 10;
            quarterOrigin = ppq;
            denominatorInEffect = den;
        }

        const int num = timeSigNumerator.load (std::memory_order_relaxed);

        if (numeratorInEffect != num)
        {
            numeratorInEffect = num;
            // The current beat becomes beat 1 of the first bar with the new numerator.
            barOriginBeat = beatIndex;
        }
    }

    // Called on the audio thread from within advance, once bar and beat are up to date.
    owner.handleBeat (barNumber.load (std::memory_order_relaxed), inBar, inBar == 1);
    lastBeatIndex.store (beatIndex, std::memory_order_relaxed);
}
