/*
 * Plays several audio files as lanes in step, mixes them into eight discrete outputs and sends
 * MIDI clicks on the beat. processBlock is the centre: it collects transport requests, renders the
 * lanes through a scratch buffer, generates clicks and advances one shared position, counted in
 * frames of the master lane (the longest loaded file). Transport methods leave their requests in
 * atomics such as seekRequest and restartRequest, which the next block picks up. In the other
 * direction the audio thread sets deferredReports and refreshRequested, and a timer turns them
 * into listener calls and editor refreshes. Loading, unloading or re-dividing a lane leads to the
 * master lane being worked out again, and the tempo follows from it.
 */
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/IndexedBlockParameter.h"

#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessorEditor.h"

#include "base/AudioThreadMark.h"
#include "base/DialogService.h"
#include "engine/EngineContext.h"
#include "internalplugins/audiofileplayer/SamplerMemoryBudget.h"
#include "midicontrol/MIDIControlListener.h"
#include "ui/MainWindowServices.h"

#include <cmath>

namespace
{
    // A beat must hold at least 964 samples so that a tick (a 960th) is one sample.
    constexpr juce::uint64 minimumSamplesPerBeat = 964;

    // Lengths as parameter values are fractions of ten hours.
    constexpr double lengthScale = 36000.0;

    // The comparison is strict, so a value of exactly 0.5 counts as off.
    bool isOn (float value) noexcept   { return value > 0.5f; }

    // Pads 0 to 9 with a leading zero for formatTime, so 7 becomes "07"; larger numbers keep all
    // their digits.
    juce::String twoDigits (int value)
    {
        return value < 10 ? "0" + juce::String (value) : juce::String (value);
    }
}

//==============================================================================
// The block's index-based parameters as parameter objects, which the widgets, OSC and
// scripts of the rackspace address by index.
class AudioFilePlayerAudioProcessor::Parameter : public IndexedBlockParameter<AudioFilePlayerAudioProcessor>
{
public:
    using IndexedBlockParameter::IndexedBlockParameter;
};

//==============================================================================
juce::AudioProcessor::BusesProperties AudioFilePlayerAudioProcessor::makeBuses()
{
    // Eight separate channels rather than a surround layout: the output assignments address them
    // as four pairs or as eight single channels, see getOutputChannels.
    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::discreteChannels (8), true);
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "Audio File Player", "Media Player", "424270", 424270, 0, 8, true, true, true };
}

// A headless player has no editor, runs no timer and reports no parameter changes; the other
// methods test the flag before they leave work that only the timer would collect.
AudioFilePlayerAudioProcessor::AudioFilePlayerAudioProcessor (bool isHeadless)
    : InternalBlockProcessor (makeBuses(), description), headless (isHeadless)
{
    // Predictive loading may unload this block like an external plug-in.
    unloadable = true;

    // Whoever creates the block prepares it with the device's rate and block size at
    // once (the internal format, the background rackspace); until then these.
    const double rate = 44100.0;
    const int blockSize = 512;
    setRateAndBufferSizeDetails (rate, blockSize);
    preparedSampleRate = rate;
    scratchSize = blockSize;
    scratch.setSize (2, scratchSize);

    // The parameters must be added in index order, because report() looks each one up by its
    // position in getParameters().
    for (int i = 0; i < numParameters; ++i)
        addHostedParameter (std::make_unique<Parameter> (*this, i));

    if (headless)
    {
        // The metronome plays its click once per beat on the player's output 1.
        loop = false;
        // Assignment 5 is the first of the single-channel outputs, which getOutputChannels turns
        // into channel 0 alone.
        lanes.slot (0).output = 5;
    }
    else
    {
        // Every 50 ms timerCallback passes on what the audio thread could not send itself.
        startTimer (50);
    }
}

AudioFilePlayerAudioProcessor::~AudioFilePlayerAudioProcessor()
{
    // The timer goes first, since its callback can trigger another async update. Both must be
    // silent before the members they use are destroyed.
    stopTimer();
    cancelPendingUpdate();
}

juce::AudioFormatManager& AudioFilePlayerAudioProcessor::formatManager()
{
    // One manager for every player of the process: WAV, AIFF, FLAC, Ogg Vorbis, MP3.
    static const auto formats = []
    {
        // Held by pointer because a format manager cannot be copied or moved out of the lambda.
        // The static initialiser runs once even when several threads arrive together, so the
        // formats are registered a single time.
        auto m = std::make_unique<juce::AudioFormatManager>();
        m->registerBasicFormats();
        return m;
    }();

    return *formats;
}

// Allocates the scratch buffer and works out again what depends on the device rate: the master
// lane's speed ratio and the samples per beat. It must not overlap a running audio block, which
// renders into the same buffer.
void AudioFilePlayerAudioProcessor::prepareToPlay (double sampleRate, int blockSize)
{
    setRateAndBufferSizeDetails (sampleRate, blockSize);

    // A rate of zero or less is ignored and the last usable one stays, because preparedSampleRate
    // is a divisor in pitchRatioFor.
    if (sampleRate > 0.0)
        preparedSampleRate = sampleRate;

    // The lanes render into this buffer in pieces of at most its size.
    scratchSize = juce::jmax (64, blockSize);
    // The old content is not kept and the new space is cleared. The lower limit of 64 keeps the
    // buffer usable even if a block size of 0 is announced.
    scratch.setSize (2, scratchSize, false, true, false);

    // With a master lane the tempo comes from its file; without one the known bpm is converted to
    // the new rate. For example 120 bpm at 44100 Hz gives 60 / 120 * 44100 = 22050 samples per
    // beat.
    if (masterLane.load() >= 0)
        findMasterLane();
    else
        updateTempo ((juce::uint64) (60.0 / (double) bpm.load() * preparedSampleRate));

    // Voices take the new rate when they start again.
    if (playing.load())
        restartRequest = true;

    triggerAsyncUpdate();
}

//==============================================================================
// Transport

void AudioFilePlayerAudioProcessor::play() noexcept
{
    // The restart request is stored before the playing flag. The other way round, a block starting
    // in between would see a running transport, advance the position and find no request to start
    // the voices.
    restartRequest = true;
    playing = true;

    // An optional flag owned by someone else, raised at each start; the pointer may be null.
    if (auto* flag = startFlag.load())
        flag->store (true);

    // Only a flag is set here, because play() is also called from processBlock, where posting a
    // message is to be avoided. timerCallback picks it up, and a headless player has no timer to
    // do so.
    if (! headless)
        refreshRequested = true;
}

// The position is left alone, so a later play() goes on from the same place. The voices themselves
// are stopped by applyTransportRequests in the next block.
void AudioFilePlayerAudioProcessor::stop() noexcept
{
    playing = false;
    restartRequest = false;

    if (! headless)
        refreshRequested = true;
}

// The rewind for callers outside the running block: it leaves a seek to 0 for the audio thread
// instead of writing the position. rewindNow is the counterpart that acts at once.
void AudioFilePlayerAudioProcessor::rewindToStart() noexcept
{
    seekRequest = 0.0;
    playheadPosition = 0.0f;

    // Voices that are already running have to be started again at the new place; a stopped
    // transport gets its request from play().
    if (playing.load())
        restartRequest = true;

    if (! headless)
    {
        bar = 1; beat = 1; sixteenth = 1; tick = 1;
        // Without this, a rewind made during beat 1 would give no click, since generateClicks
        // looks for a change of beat.
        resetClickRequest = true;
        report (playheadParameter, 0.0f);
    }
}

// Takes a fraction of the master lane's length. With 441000 frames, 0.25 asks for frame 110250;
// without a length the target is 0. A value that is not finite is read as 0 before the limits are
// applied.
void AudioFilePlayerAudioProcessor::setPlayheadPosition (float fraction) noexcept
{
    fraction = juce::jlimit (0.0f, 1.0f, std::isfinite (fraction) ? fraction : 0.0f);
    playheadPosition = fraction;
    const auto length = masterLengthSamples.load();
    const double target = length > 0 ? (double) length * fraction : 0.0;
    seekRequest = target;

    // During play the audio thread keeps the counters up to date in generateClicks. When stopped
    // nobody else would, so they are set here for the display.
    if (playing.load())
        restartRequest = true;
    else
        updatePlayheadCounters (target);
}

//==============================================================================
// The audio block

void AudioFilePlayerAudioProcessor::rewindNow() noexcept
{
    // Writes the position directly, which is right only on the audio thread between the steps of a
    // block; endOfRun is its caller.
    positionSamples = 0.0;
    playheadPosition = 0.0f;

    if (! headless)
    {
        bar = 1; beat = 1; sixteenth = 1; tick = 1;
        // Beats count from 1, so 0 differs from every real beat and makes the next one click.
        lastClickBeat = 0;
        report (playheadParameter, 0.0f);
    }
}

void AudioFilePlayerAudioProcessor::applyTransportRequests() noexcept
{
    // A negative value means that no seek is waiting. Exchanging takes the request and clears it
    // in one step, so a seek arriving meanwhile is kept for the next block. It has to come before
    // startAllLanes, which starts the voices at this position.
    const double seek = seekRequest.exchange (-1.0);

    if (seek >= 0.0)
        positionSamples = seek;

    if (resetClickRequest.exchange (false))
        lastClickBeat = 0;

    if (! playing.load())
    {
        // This runs in every block while stopped, which is how a stop() from another thread
        // reaches the voices.
        stopAllVoices();
        return;
    }

    // Several requests made since the last block lead to one restart, at the latest position.
    if (restartRequest.exchange (false))
        startAllLanes ((juce::int64) positionSamples.load());
}

double AudioFilePlayerAudioProcessor::pitchRatioFor (const SamplerLaneProcessor& lane) const noexcept
{
    // File frames per output sample: a 48000 Hz file on a 44100 Hz device gives about 1.088. An
    // empty lane has no file rate, and 1.0 then stands in for the division.
    return lane.fileSampleRate > 0.0 && preparedSampleRate > 0.0 ? lane.fileSampleRate / preparedSampleRate : 1.0;
}

void AudioFilePlayerAudioProcessor::startAllLanes (juce::int64 position) noexcept
{
    voicesStopped.store (false, std::memory_order_relaxed);

    // All lanes start at the same position, the inactive ones included, so that a lane switched on
    // later is already in step. A lane the audio thread cannot have at the moment is null and is
    // passed over.
    for (int i = 0; i < numLanes; ++i)
        if (auto* lane = lanes.getLaneForAudio (i))
            lane->startVoice (position, pitchRatioFor (*lane));
}

void AudioFilePlayerAudioProcessor::stopAllVoices() noexcept
{
    for (int i = 0; i < numLanes; ++i)
        if (auto* lane = lanes.getLaneForAudio (i))
            lane->stopVoice();

    // Set after the loop, so the flag is not raised before the voices have been told to stop;
    // startAllLanes lowers it before it starts the first one.
    voicesStopped.store (true, std::memory_order_relaxed);
}

// The order matters: requests are applied first, then audio is mixed, then clicks are made from
// the position at the start of the block, and only then does the position advance.
void AudioFilePlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    // Paired with endBlock at the end of the method, with the lanes fetched in between. An early
    // return added to this method would skip endBlock.
    lanes.beginBlock();

    // The MIDI that comes in goes on out with the clicks; the lanes never hear it.
    buffer.clear();

    // Following the host: its start rewinds and plays, its stop stops and rewinds.
    if (useGlobalPlayhead.load())
    {
        if (auto* head = getPlayHead())
        {
            if (const auto position = head->getPosition())
            {
                const bool hostPlaying = position->getIsPlaying();

                if (playing.load() && ! hostPlaying)
                {
                    // Stopping comes first: rewindToStart on a running transport would ask for a
                    // restart.
                    stop();
                    rewindToStart();
                }
                else if (! playing.load() && hostPlaying)
                {
                    // Rewound while still stopped, so that play() makes the single restart
                    // request. Both are honoured by applyTransportRequests just below, in this
                    // same block.
                    rewindToStart();
                    play();
                }
            }
        }
    }

    applyTransportRequests();

    // A host may send more samples than it announced. With a scratch size of 512 and 1200 samples
    // the pieces are 512, 512 and 176; an empty block skips the loop, and the transport is still
    // handled.
    for (int done = 0; done < n && scratchSize > 0;)
    {
        const int chunk = juce::jmin (scratchSize, n - done);
        mixLanes (buffer, done, chunk);
        done += chunk;
    }

    if (playing.load())
    {
        if (! headless)
            generateClicks (midi, n);

        // The position counts frames of the master file, not output samples. For 512 output
        // samples and a ratio of 1.088 it moves on by about 557 frames.
        double position = positionSamples.load() + (double) n * speedRatio.load();
        const auto length = (juce::uint64) masterLengthSamples.load();

        if (position > (double) length)
        {
            if (loop.load())
            {
                // Only the counter goes back here. No restart is requested, so the voices run on
                // undisturbed.
                position = 0.0;
                playheadPosition = 0.0f;
            }
            else if (useGlobalPlayhead.load())
            {
                // The position waits at the end while the transport stays on. If the run ended
                // here instead, the next block would see the host still playing and start again
                // from the beginning.
                position = (double) length;
            }
            else
            {
                positionSamples = position;
                endOfRun();
                // endOfRun has already zeroed the shared position. The local copy must follow,
                // because it is stored over the shared one just below.
                position = 0.0;
            }
        }

        positionSamples = position;

        // A length of 0 means there is nothing to measure against, and the division is skipped.
        if (length != 0 && masterLengthSamples.load() > 0)
            playheadPosition = (float) (position / (double) length);
    }

    lanes.endBlock();
}

// The end of a run that does not loop, on the audio thread. It does the work of stop() and
// rewindToStart() at once, as there is no later block to wait for. The reports become bits in
// deferredReports, because report() does not call listeners from this thread.
void AudioFilePlayerAudioProcessor::endOfRun() noexcept
{
    playing = false;
    restartRequest = false;
    stopAllVoices();
    rewindNow();

    if (! headless)
    {
        refreshRequested = true;
        report (playStopParameter, 0.0f);
        report (playheadParameter, 0.0f);
    }
}

// In single mode a lane change is completed here: the piece is rendered and the waiting lane
// becomes the current one. What is heard depends on the active flags read in renderLanes, which
// setLaneActive has changed already; currentLane only records the result.
void AudioFilePlayerAudioProcessor::mixLanes (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    if (lanes.laneChangePending.load() && lanes.playMode.load() == 1)
    {
        const int pending = lanes.pendingLane.load();

        if (juce::isPositiveAndBelow (pending, numLanes))
        {
            renderLanes (buffer, start, n);
            lanes.currentLane = pending;
        }

        lanes.laneChangePending = false;
        return;
    }

    renderLanes (buffer, start, n);
}

// Renders each lane into the scratch buffer, then measures it and adds it to the channels of its
// output assignment. The count n must not exceed scratchSize, which processBlock ensures by
// working in pieces.
void AudioFilePlayerAudioProcessor::renderLanes (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const bool looping = loop.load();
    const auto master = masterLengthSamples.load();
    const int outputs = buffer.getNumChannels();

    for (int i = 0; i < numLanes; ++i)
    {
        auto* lane = lanes.getLaneForAudio (i);
        auto& slot = lanes.slot (i);

        if (lane == nullptr)
            continue;

        float* s1 = scratch.getWritePointer (0);
        float* s2 = scratch.getWritePointer (1);
        juce::FloatVectorOperations::clear (s1, n);
        juce::FloatVectorOperations::clear (s2, n);

        // Every lane renders, heard or not, so that silent lanes keep their place.
        const bool rendered = lane->render (s1, s2, n, looping && ! slot.oneShot.load(), master);

        // An empty lane has length 0 and keeps its last progress value instead of dividing by
        // zero.
        if (lane->lengthInSamples > 0)
            slot.progress = (float) ((double) lane->getCurrentPosition() / (double) lane->lengthInSamples);

        if (! rendered)
        {
            // Without new audio the meters would otherwise stay at the last peak.
            slot.peakLeft = 0.0f;
            slot.peakRight = 0.0f;
            continue;
        }

        const float gain = slot.volume.load();
        juce::FloatVectorOperations::multiply (s1, gain, n);
        juce::FloatVectorOperations::multiply (s2, gain, n);

        const auto r1 = juce::FloatVectorOperations::findMinAndMax (s1, n);
        const auto r2 = juce::FloatVectorOperations::findMinAndMax (s2, n);
        // The larger distance from zero of the two extremes: a range from -0.8 to 0.5 gives a peak
        // of 0.8. It is taken after the gain but before the active flag is tested, so the meters
        // of an unheard lane move too.
        slot.peakLeft = juce::jmax (std::abs (r1.getStart()), std::abs (r1.getEnd()));
        slot.peakRight = juce::jmax (std::abs (r2.getStart()), std::abs (r2.getEnd()));

        int first = -1, second = -1;
        bool stereo = false;

        // Assignment 0, no output, is valid but gives channel -1, hence the separate test of
        // first.
        if (! slot.active.load() || ! getOutputChannels (slot.output.load(), first, second, stereo) || first < 0)
            continue;

        // The buffer may have fewer channels than the assignments can name; what lies beyond it is
        // dropped. A single-channel assignment receives the first scratch channel only.
        if (first < outputs)
            buffer.addFrom (first, start, s1, n);

        if (stereo && second < outputs)
            buffer.addFrom (second, start, s2, n);
    }
}

//==============================================================================
// Tempo, counters and the click

void AudioFilePlayerAudioProcessor::updatePlayheadCounters (double p) noexcept
{
    // The lower limits of 1 here and below keep each divisor above zero, even before a tempo has
    // been set.
    const auto s = juce::jmax ((juce::uint64) 1, samplesPerBeat.load());
    const auto beats = (juce::uint64) juce::jmax (1, masterBeats.load());
    const auto perSixteenth = juce::jmax ((juce::uint64) 1, s / 4);
    const auto perTick = juce::jmax ((juce::uint64) 1, s / 960);
    const auto q = (juce::uint64) juce::jmax (0.0, p);

    // An example with 22050 samples per beat, 4 beats per bar and p = 100000: a bar is 88200
    // samples, so this is bar 2, and beat 4 % 4 + 1 = 1. A sixteenth is 5512 samples, giving 18 %
    // 4 + 1 = 3. A tick is 22 samples, giving 4545 % 240 + 1 = 226.
    bar = (juce::int64) (p / (double) (s * beats) + 1.0);
    beat = (juce::int64) ((q / s) % beats + 1);
    sixteenth = (juce::int64) ((q / perSixteenth) % 4 + 1);
    tick = (juce::int64) ((q / perTick) % 240 + 1);
    // Unlike tick, which starts again with every sixteenth, this one counts ticks from the start
    // of the file.
    tickCount = (int) (p / (double) perTick) + 1;
}

AudioFilePlayerAudioProcessor::Counters AudioFilePlayerAudioProcessor::getCounters() const noexcept
{
    return { bar.load(), beat.load(), sixteenth.load(), tick.load(), tickCount.load() };
}

void AudioFilePlayerAudioProcessor::generateClicks (juce::MidiBuffer& midi, int n) noexcept
{
    // The position moves once per block, so a new beat is always seen at sample 0.
    updatePlayheadCounters (positionSamples.load());

    // The counters above are updated even with the click off, since the editor's display needs
    // them as well.
    if (! clickActive.load())
        return;

    for (int i = 0; i < n; ++i)
    {
        const auto currentBeat = beat.load();

        if (currentBeat != lastClickBeat)
        {
            // Remembering the beat across blocks gives one note-on per beat, although this loop
            // sees the same beat for every sample of the block.
            lastClickBeat = currentBeat;
            const bool accent = currentBeat == 1;
            const auto note = getClickNote (accent);
            // The stored number is first cut to a byte and then limited to 127, the highest MIDI
            // velocity; 200 becomes 127.
            const auto velocity = (juce::uint8) juce::jmin (127, (int) (juce::uint8) note.velocity);
            midi.addEvent (juce::MidiMessage::noteOn (note.channel, note.note & 0x7f, velocity), i);
            (accent ? accentNoteOn : beatNoteOn) = true;
            // The length divides the beat: with 22050 samples per beat, a length of 4 holds the
            // note for 5512 samples. getClickNote keeps the length between 1 and 8, so this never
            // divides by zero.
            clickCountdown = samplesPerBeat.load() / (juce::uint64) note.length;
            continue;
        }

        if (accentNoteOn || beatNoteOn)
        {
            // The flag tells which of the two notes is sounding, so that the note-off goes to the
            // channel and note number of the same kind.
            const bool accent = accentNoteOn;

            // The countdown carries over from block to block, so a note may end many blocks after
            // it began. It stops at 0 instead of counting below it.
            if (clickCountdown > 0)
                --clickCountdown;

            if (clickCountdown <= 1)
            {
                const auto note = getClickNote (accent);
                const auto velocity = (juce::uint8) juce::jmin (127, (int) (juce::uint8) note.velocity);
                midi.addEvent (juce::MidiMessage::noteOff (note.channel, note.note & 0x7f, velocity), i);
                (accent ? accentNoteOn : beatNoteOn) = false;
            }
        }
    }
}

AudioFilePlayerAudioProcessor::ClickNote AudioFilePlayerAudioProcessor::getClickNote (bool accent) const noexcept
{
    ClickNote c;
    // Channel and length are limited on reading as well as in setClickNote: the channel must be a
    // valid MIDI channel and the length serves as a divisor.
    c.channel = juce::jlimit (1, 16, (accent ? accentChannel : beatChannel).load());
    c.note = (accent ? accentNote : beatNote).load();
    c.velocity = (accent ? accentVelocity : beatVelocity).load();
    c.length = juce::jlimit (1, 8, (accent ? accentNoteLength : beatNoteLength).load());
    return c;
}

void AudioFilePlayerAudioProcessor::setClickNote (bool accent, ClickNote c)
{
    (accent ? accentChannel : beatChannel) = juce::jlimit (1, 16, c.channel);
    (accent ? accentNote : beatNote) = c.note;
    (accent ? accentVelocity : beatVelocity) = c.velocity;
    (accent ? accentNoteLength : beatNoteLength) = juce::jlimit (1, 8, c.length);
    triggerAsyncUpdate();
}

// Sets samplesPerBeat and bpm together so that they describe the same tempo. For example 22050
// samples at 44100 Hz are 60 * 44100 / 22050 = 120 bpm.
void AudioFilePlayerAudioProcessor::updateTempo (juce::uint64 newSamplesPerBeat)
{
    // Too short a beat could not be divided into ticks: the tempo stays as it was.
    if (newSamplesPerBeat < minimumSamplesPerBeat)
    {
        // Only when there has been no tempo at all is a beat of half a second put in, 22050
        // samples at 44100 Hz and never fewer than the minimum.
        if (samplesPerBeat.load() == 0)
            samplesPerBeat = (juce::uint64) (0.5 * juce::jmax (2.0 * (double) minimumSamplesPerBeat, preparedSampleRate));

        return;
    }

    samplesPerBeat = newSamplesPerBeat;
    bpm = (float) (60.0 * preparedSampleRate / (double) newSamplesPerBeat);
}

// Chooses the longest loaded lane as master and derives the length, speed ratio and tempo from it.
// It has to run after every change to the set of loaded files, because positions are counted in
// the master's frames.
void AudioFilePlayerAudioProcessor::findMasterLane()
{
    int best = -1;
    double longest = 0.0;

    for (int i = 0; i < numLanes; ++i)
    {
        const auto& lane = lanes.lane (i);

        // The comparison is strict, so of two equally long lanes the lower index stays master.
        // Lanes without a file are never chosen.
        if (lane.hasFile && (best < 0 || (float) lane.lengthInSeconds > (float) longest))
        {
            best = i;
            longest = lane.lengthInSeconds;
        }
    }

    masterLane = best;

    if (best < 0)
        return;

    const auto& master = lanes.lane (best);
    masterLengthSamples = master.lengthInSamples;
    speedRatio = pitchRatioFor (master);
    setMasterLane (best);
}

void AudioFilePlayerAudioProcessor::setMasterLane (int index)
{
    if (! juce::isPositiveAndBelow (index, numLanes))
        return;

    const auto& master = lanes.lane (index);
    const auto& slot = lanes.slot (index);
    const auto length = master.lengthInSamples;
    // The beats of the whole file: 4 beats in each of 2 bars make 8. The product is formed in 64
    // bits, and the lower limit of 1 keeps the division below valid.
    const auto beats = (juce::int64) juce::jmax (1, slot.numBeats.load()) * juce::jmax (1, slot.numBars.load());

    // The beat length in the file's own frames, at the file's own rate, so that the
    // click stays with a loop whatever rate it was recorded at.
    if (length > 0 && master.fileSampleRate > 0.0)
    {
        // Whole frames per beat, then seconds: 88200 frames at 44100 Hz with 4 beats give 22050
        // frames, or 0.5 s, and so 120 bpm.
        const double secondsPerBeat = (double) (length / beats) / master.fileSampleRate;
        updateTempo ((juce::uint64) (secondsPerBeat * preparedSampleRate));
    }

    lanes.markMasterLane (index);
    masterBeats = juce::jmax (1, slot.numBeats.load());

    // During play the counters belong to the audio thread, which refreshes them in each block when
    // it makes the clicks.
    if (! playing.load())
        updatePlayheadCounters (positionSamples.load());

    triggerAsyncUpdate();
}

// Stores the values without asking whether the tempo is possible; trySetLaneBeatsAndBars is the
// entry that checks first. Only the master lane's division changes the tempo, so other lanes just
// keep their numbers.
void AudioFilePlayerAudioProcessor::setLaneBeatsAndBars (int laneIndex, int beats, int bars)
{
    if (! juce::isPositiveAndBelow (laneIndex, numLanes))
        return;

    lanes.slot (laneIndex).numBeats = juce::jmax (1, beats);
    lanes.slot (laneIndex).numBars = juce::jmax (1, bars);

    if (laneIndex == masterLane.load())
        setMasterLane (laneIndex);
}

bool AudioFilePlayerAudioProcessor::trySetLaneBeatsAndBars (int laneIndex, int beats, int bars)
{
    // Asked for before the checks, so that a refused entry is also followed by a refresh, which
    // puts the pickers back to the values still in force.
    triggerAsyncUpdate();

    if (! juce::isPositiveAndBelow (laneIndex, numLanes) || beats < 1 || bars < 1)
        return false;

    // The beat length in the file's own frames and rate, as the tempo is worked out.
    const auto& lane = lanes.lane (laneIndex);
    // The division is tried with the same arithmetic as in setMasterLane. One second at 44100 Hz
    // split into 8 beats by 8 bars gives 44100 / 64 = 689 samples per beat, which is below 964 and
    // is refused with nothing changed.
    const auto total = (juce::int64) beats * bars;

    if (! lane.hasFile || lane.lengthInSamples <= 0 || lane.fileSampleRate <= 0.0)
        return false;

    const double secondsPerBeat = (double) (lane.lengthInSamples / total) / lane.fileSampleRate;

    if ((juce::uint64) (secondsPerBeat * preparedSampleRate) < minimumSamplesPerBeat)
        return false;

    setLaneBeatsAndBars (laneIndex, beats, bars);
    return true;
}

//==============================================================================
// Lanes

void AudioFilePlayerAudioProcessor::setLaneActive (int laneIndex, bool active)
{
    if (! juce::isPositiveAndBelow (laneIndex, numLanes))
        return;

    // In multi mode (0) lanes switch independently. In single mode (1) switching one lane on
    // switches the others off.
    if (lanes.playMode.load() == 0)
    {
        lanes.slot (laneIndex).active = active;
    }
    else
    {
        // Looked up before the flags change, so that the lane about to be displaced can still be
        // named to the listeners further down.
        int firstActive = -1;

        for (int i = 0; i < numLanes && firstActive < 0; ++i)
            if (lanes.slot (i).active.load())
                firstActive = i;

        if (active)
        {
            if (laneIndex != lanes.currentLane.load())
            {
                for (int i = 0; i < numLanes; ++i)
                    lanes.slot (i).active = (i == laneIndex);

                // The index is written before the flag, because the audio thread reads the index
                // once it sees the flag.
                lanes.pendingLane = laneIndex;
                lanes.laneChangePending = true;
            }

            // The caller reports only the lane it has set; the displaced one would otherwise still
            // look active to widgets and scripts.
            if (firstActive >= 0 && firstActive != laneIndex)
                report (laneActiveParameter + firstActive, 0.0f);
        }
        else
        {
            // With no current lane, switching the same lane on again is seen as a change and is
            // not skipped by the test above.
            lanes.currentLane = -1;
            lanes.slot (laneIndex).active = false;
        }
    }

    triggerAsyncUpdate();
}

void AudioFilePlayerAudioProcessor::showLoadAlert (const juce::String& message)
{
    // The log gets the message on one line, while the box keeps its line breaks.
    juce::Logger::writeToLog ("Audio File Player: " + message.replace ("\n", ": "));

    // Asynchronous: a gig that loads with missing files is not held up by its boxes.
    juce::MessageManager::callAsync ([message]
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error", message);
    });
}

// Listeners get a pair of different values, because the value itself may not change: a filename
// parameter's value depends on the lane number alone. A listener that compares values thus still
// notices and reads the text again.
void AudioFilePlayerAudioProcessor::reportLaneFile (int laneIndex)
{
    for (int index : { laneFilenameParameter + laneIndex, laneLengthParameter + laneIndex, (int) largestLengthParameter })
    {
        report (index, 1.0f);
        report (index, 0.0f);
    }
}

juce::int64 AudioFilePlayerAudioProcessor::getMemoryBudgetBytes() const
{
    // The options of the rackspace's engine context; a block outside any rackspace
    // goes by the option's default.
    if (auto* context = findContext())
        return SamplerMemoryBudget::getLimitBytes (context->getOptions());

    return SamplerMemoryBudget::getDefaultLimitBytes();
}

// Loads a file into a lane and returns whether it can play. The path is handed on as text beside
// the resolved file; setStateInformation passes an empty file for a path that is not absolute,
// which ends in the first alert below.
bool AudioFilePlayerAudioProcessor::loadLaneFile (int laneIndex, const juce::String& path, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (laneIndex, numLanes))
        return false;

    // Unloading also sets the beats and bars back to 4 and 1, so whoever wants to keep them must
    // store them again after the load.
    if (lanes.lane (laneIndex).hasFile)
        unloadLane (laneIndex);

    const auto fullPath = file.getFullPathName();
    bool loaded = false;
    juce::String problem;

    if (fullPath.isEmpty() || file.isDirectory())
    {
        showLoadAlert ("File: " + fullPath + "\nDoes not exist!");
    }
    else if (file.exists() && ! checkRegularFile (file, problem))
    {
        // A pipe or device is never opened: it could block the load for good.
        showLoadAlert ("Could not load file: " + fullPath + "\n" + problem);
    }
    else
    {
        // Decoded into a new lane while the old one keeps playing; only the swap is shared.
        auto lane = std::make_unique<SamplerLaneProcessor>();
        lane->sharesBudget = ! headless;   // the metronome's clicks are not the gig's lanes
        lane->budgetLimitBytes = getMemoryBudgetBytes();
        loaded = lane->loadFromFile (path, file, formatManager());
        // Copied before the lane is moved into the lane set, after which this pointer is empty.
        const auto refusal = lane->refusal;
        lanes.replaceLane (laneIndex, std::move (lane));

        if (loaded)
        {
            findMasterLane();

            // A state being applied sets every lane's active flag itself, in lane order.
            if (! restoringState)
                setLaneActive (laneIndex, true);
        }
        else
        {
            showLoadAlert ("Could not load file: " + fullPath + (refusal.isNotEmpty() ? "\n" + refusal : juce::String()));
        }
    }

    // The new lane has no running voice yet. A restart at the current position brings it in step
    // with the others.
    if (loaded && playing.load())
        restartRequest = true;

    triggerAsyncUpdate();
    // Reported for failures too, since the lane's name and length may have changed either way.
    reportLaneFile (laneIndex);
    return loaded;
}

bool AudioFilePlayerAudioProcessor::loadFirstLaneFromStream (std::unique_ptr<juce::InputStream> wavData)
{
    // The lane is emptied before the stream is looked at, so a null stream leaves lane 0 without a
    // file.
    if (lanes.lane (0).hasFile)
        unloadLane (0);

    if (wavData == nullptr)
        return false;

    auto lane = std::make_unique<SamplerLaneProcessor>();
    lane->sharesBudget = ! headless;
    lane->budgetLimitBytes = getMemoryBudgetBytes();
    const bool loaded = lane->loadFromStream (std::move (wavData));
    lanes.replaceLane (0, std::move (lane));

    if (loaded)
    {
        findMasterLane();
        setLaneActive (0, true);

        if (playing.load())
            restartRequest = true;
    }

    if (! headless)
        triggerAsyncUpdate();

    return loaded;
}

void AudioFilePlayerAudioProcessor::unloadLane (int laneIndex)
{
    if (! juce::isPositiveAndBelow (laneIndex, numLanes))
        return;

    // An empty lane takes the place of the old one rather than a null pointer, so lanes.lane() can
    // be read without a check everywhere in this class.
    lanes.replaceLane (laneIndex, std::make_unique<SamplerLaneProcessor>());
    lanes.slot (laneIndex).numBeats = 4;
    lanes.slot (laneIndex).numBars = 1;
    // The lane just emptied may have been the master, so the longest of the remaining ones takes
    // over.
    findMasterLane();
    reportLaneFile (laneIndex);
    triggerAsyncUpdate();
}

//==============================================================================
// Output assignments and texts

juce::String AudioFilePlayerAudioProcessor::getOutputName (int output)
{
    if (output >= 1 && output <= 4)
        return "Output " + juce::String (output * 2 - 1) + " & " + juce::String (output * 2);

    if (output >= 5 && output <= 12)
        return "Output " + juce::String (output - 4);

    return "no output";
}

// Translates an assignment into channel indices from 0. Assignment 3 is the pair 4 and 5, named
// "Output 5 & 6"; assignment 7 is channel 2 alone, named "Output 3". Outside 0 to 12 it returns
// false and leaves the arguments untouched. The numbering must agree with getOutputName.
bool AudioFilePlayerAudioProcessor::getOutputChannels (int output, int& first, int& second, bool& stereo)
{
    if (output < 0 || output > 12)
        return false;

    if (output == 0)
    {
        first = second = -1;
        stereo = false;
    }
    else if (output <= 4)
    {
        first = (output - 1) * 2;
        second = first + 1;
        stereo = true;
    }
    else
    {
        first = output - 5;
        second = -1;
        stereo = false;
    }

    return true;
}

// Hours, minutes, seconds and hundredths, all cut off rather than rounded: 3725.5 seconds become
// 01:02:05:50. Negative times show as zero.
juce::String AudioFilePlayerAudioProcessor::formatTime (float seconds)
{
    const double x = juce::jmax (0.0, (double) seconds);
    const int h = (int) (x / 3600.0);
    const int m = (int) (std::trunc (x - h * 3600.0) / 60.0);
    const int s = (int) std::trunc (x) % 60;
    const int c = (int) std::trunc ((x - std::trunc (x)) * 100.0);
    return twoDigits (h) + ":" + twoDigits (m) + ":" + twoDigits (s) + ":" + twoDigits (c);
}

// A linear gain as decibels with one decimal: 0.5 gives -6.02, shown as "-6dB". Zero has no
// logarithm and gets the infinity sign; very small gains stop at -100.
juce::String AudioFilePlayerAudioProcessor::volumeText (float gain)
{
    if (gain == 0.0f)
        return juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

    const double dB = gain < 0.0f ? -100.0 : juce::jmax (-100.0, 20.0 * std::log10 ((double) gain));
    const double rounded = std::floor (dB * 10.0 + 0.5) / 10.0;
    char text[32];
    std::snprintf (text, sizeof (text), "%g", rounded == 0.0 ? 0.0 : rounded);
    return juce::String (text) + "dB";
}

//==============================================================================
// Parameters

bool AudioFilePlayerAudioProcessor::wantsUnthrottledParameterUpdates (int index)
{
    // These three act as triggers and always read back as 0, so their updates are exempted from
    // throttling.
    return index == playFromBeginningParameter || index == playFromMarkerParameter || index == setMarkerParameter;
}

// The range tests below rely on the lane parameters lying in consecutive groups, one entry per
// lane, in the order active, one shot, volume, output, filename, length.
float AudioFilePlayerAudioProcessor::getParameter (int index)
{
    if (index == playStopParameter)        return playing.load() ? 1.0f : 0.0f;
    if (index == loopParameter)            return loop.load() ? 1.0f : 0.0f;
    if (index == playheadParameter)        return playheadPosition.load();
    if (index == markerParameter)          return markerPosition.load();
    if (index == clickParameter)           return clickActive.load() ? 1.0f : 0.0f;
    if (index == playModeParameter)        return lanes.playMode.load() == 1 ? 1.0f : 0.0f;

    if (index >= laneActiveParameter && index < laneOneShotParameter)
        return lanes.slot (index - laneActiveParameter).active.load() ? 1.0f : 0.0f;

    if (index >= laneOneShotParameter && index < laneVolumeParameter)
        return lanes.slot (index - laneOneShotParameter).oneShot.load() ? 1.0f : 0.0f;

    // The plain linear gain, which may be above 1 since setParameter sets no upper limit.
    if (index >= laneVolumeParameter && index < laneOutputParameter)
        return lanes.slot (index - laneVolumeParameter).volume.load();

    // Division by 13 is undone by rounding in setParameter: assignment 5 reads as 0.385, and 0.385
    // * 13 rounds to 5 again.
    if (index >= laneOutputParameter && index < laneFilenameParameter)
        return (float) lanes.slot (index - laneOutputParameter).output.load() / 13.0f;

    // The value only tells the lanes apart; the file's name is found in getParameterText.
    if (index >= laneFilenameParameter && index < laneLengthParameter)
        return (float) (index - laneFilenameParameter) / 7.0f;

    // Ten hours equal 1.0, so a file of 180 seconds reads as 0.005; longer files stay at 1.0.
    if (index >= laneLengthParameter && index < largestLengthParameter)
        return (float) juce::jlimit (0.0, 1.0, lanes.lane (index - laneLengthParameter).lengthInSeconds / lengthScale);

    if (index == largestLengthParameter)
    {
        const int master = masterLane.load();
        return master < 0 ? 0.0f : (float) juce::jlimit (0.0, 1.0, lanes.lane (master).lengthInSeconds / lengthScale);
    }

    // The momentary ones, and any other index.
    return 0.0f;
}

const juce::String AudioFilePlayerAudioProcessor::getParameterName (int index)
{
    static const char* const fixed[] = { "Play/Stop", "Play From Beginning", "Play From Marker", "LOOP On/Off",
                                         "Playhead position", "Marker Position", "Set Marker Now",
                                         "Click Generation On/Off", "Play Mode (single/multi)" };

    if (juce::isPositiveAndBelow (index, laneActiveParameter))
        return fixed[index];

    if (index == largestLengthParameter)
        return "Largest Lane Length";

    if (index < laneActiveParameter || index > largestLengthParameter)
        return "Unknown parameter";

    static const char* const laneSuffixes[] = { " Playing", " One Shot On/Off", " Volume", " Output Assignment", " Filename", " Length" };
    // The groups are numLanes wide, so the quotient gives the kind and the remainder the lane. An
    // offset of numLanes + 2 is group 1, lane 2, and reads "Lane 3 One Shot On/Off". The suffixes
    // must keep the order of the parameter groups.
    const int group = (index - laneActiveParameter) / numLanes;
    const int lane = (index - laneActiveParameter) % numLanes;
    return "Lane " + juce::String (lane + 1) + laneSuffixes[group];
}

const juce::String AudioFilePlayerAudioProcessor::getParameterText (int index)
{
    const int master = masterLane.load();
    const double masterSeconds = master >= 0 ? lanes.lane (master).lengthInSeconds : 0.0;

    switch (index)
    {
        case playStopParameter:   return playing.load() ? "Playing" : "Stopped";
        case playFromBeginningParameter:
        case playFromMarkerParameter:
        case setMarkerParameter:  return "0";
        case loopParameter:       return loop.load() ? "Looping" : "Not looping";
        case playheadParameter:
        {
            const float fraction = playheadPosition.load();
            const bool show = master >= 0 && (playing.load() || fraction != 0.0f);
            return formatTime (show ? (float) (masterSeconds * fraction) : 0.0f);
        }
        case markerParameter:
            return master < 0 ? juce::String ("00:00:00:00") : formatTime ((float) (masterSeconds * markerPosition.load()));
        case clickParameter:      return clickActive.load() ? "Active" : "Stopped";
        case playModeParameter:   return lanes.playMode.load() == 1 ? "Single" : "Multi";
        default: break;
    }

    if (index >= laneActiveParameter && index < laneOneShotParameter)
        return lanes.slot (index - laneActiveParameter).active.load() ? "Playing" : "Stopped";

    if (index >= laneOneShotParameter && index < laneVolumeParameter)
        return lanes.slot (index - laneOneShotParameter).oneShot.load() ? "One shot" : "Loop";

    if (index >= laneVolumeParameter && index < laneOutputParameter)
        return volumeText (lanes.slot (index - laneVolumeParameter).volume.load());

    if (index >= laneOutputParameter && index < laneFilenameParameter)
        return getOutputName (lanes.slot (index - laneOutputParameter).output.load());

    if (index >= laneFilenameParameter && index < laneLengthParameter)
    {
        auto name = SamplerLaneProcessor::fileNameOf (lanes.lane (index - laneFilenameParameter).filePath);

        // Only the last extension goes: "take.1.wav" becomes "take.1". A name that is nothing but
        // an extension ends up empty and is shown like an empty lane.
        if (name.containsChar ('.'))
            name = name.upToLastOccurrenceOf (".", false, false);

        return name.isEmpty() ? juce::String ("(Empty)") : name;
    }

    if (index >= laneLengthParameter && index <= largestLengthParameter)
        return juce::String ((double) getParameter (index) * lengthScale, 2);

    return juce::String (getParameter (index));
}

// The common entry for widgets, OSC, scripts and restored states. Most cases fall through to the
// report at the end; the momentary ones return early, as they report 0 instead of the value
// received.
void AudioFilePlayerAudioProcessor::setParameter (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, (int) numParameters))
        return;

    const bool on = isOn (value);

    switch (index)
    {
        case playStopParameter:
            if (on) play(); else stop();
            break;

        case playFromBeginningParameter:
        case playFromMarkerParameter:
            if (on)
            {
                // The order counts: the rewind leaves a seek to 0, which the marker's seek then
                // replaces, and play() comes last so that it makes the one restart request at the
                // final position.
                stop();
                rewindToStart();

                if (index == playFromMarkerParameter)
                    setPlayheadPosition (markerPosition.load());

                play();
                report (playStopParameter, 1.0f);
            }

            // The release is told twice, at once below and again from handleAsyncUpdate, after the
            // present call has ended.
            pendingMomentaryParameter = index;
            triggerAsyncUpdate();
            report (index, 0.0f);
            return;

        case loopParameter:
            loop = on;
            triggerAsyncUpdate();
            break;

        case playheadParameter:
            setPlayheadPosition (value);
            break;

        case markerParameter:
            markerPosition = juce::jlimit (0.0f, 1.0f, value);
            break;

        case setMarkerParameter:
            if (on)
            {
                // Takes the playhead as it was at the last audio block. The marker is a fraction
                // too, so it moves in time when the master lane's length changes.
                markerPosition = playheadPosition.load();
                report (markerParameter, markerPosition.load());
            }

            pendingMomentaryParameter = index;
            triggerAsyncUpdate();
            report (index, 0.0f);
            return;

        case clickParameter:
            clickActive = on;
            triggerAsyncUpdate();
            break;

        case playModeParameter:
        {
            const int mode = on ? 1 : 0;

            if (mode != lanes.playMode.load())
            {
                // Going from multi to single mode keeps the active lane with the lowest index and
                // switches the rest off: of lanes 1, 3 and 5, only 1 stays. Going back to multi
                // leaves the flags as they are.
                lanes.playMode = mode;

                if (mode == 1)
                {
                    int first = -1;

                    for (int i = 0; i < numLanes; ++i)
                    {
                        if (lanes.slot (i).active.load() && first < 0)
                            first = i;
                        else
                            lanes.slot (i).active = false;
                    }

                    // This is -1 when no lane was active, so the first lane switched on later
                    // counts as a change.
                    lanes.currentLane = first;
                }
            }

            triggerAsyncUpdate();
            break;
        }

        default:
            // Every index below the lane parameters has its own case above, so only upper bounds
            // need testing here. The filename and length parameters match no branch: they cannot
            // be set.
            if (index < laneOneShotParameter)
            {
                setLaneActive (index - laneActiveParameter, on);
            }
            else if (index < laneVolumeParameter)
            {
                lanes.slot (index - laneOneShotParameter).oneShot = on;
                triggerAsyncUpdate();
            }
            else if (index < laneOutputParameter)
            {
                // Negative gains are cut to 0; there is no upper limit.
                lanes.slot (index - laneVolumeParameter).volume = juce::jmax (0.0f, value);
                triggerAsyncUpdate();
            }
            else if (index < laneFilenameParameter)
            {
                // 1.0 would be 13, past the last assignment.
                lanes.slot (index - laneOutputParameter).output = juce::jlimit (0, 12, juce::roundToInt (value * 13.0f));
                triggerAsyncUpdate();
            }

            break;
    }

    report (index, value);
}

// The one way out to the listeners. A headless player stays silent, as do indices out of range.
void AudioFilePlayerAudioProcessor::report (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, (int) numParameters) || headless)
        return;

    // Listeners are told on the message thread; from the audio thread the timer does it.
    if (AudioThreadMark::isAudioThread() || ! juce::MessageManager::existsAndIsCurrentThread())
    {
        // One bit per parameter, so numParameters must not exceed 64. The value is not kept:
        // timerCallback sends what getParameter returns by then, and several changes between two
        // ticks become one report.
        deferredReports.fetch_or ((juce::uint64) 1 << index);
        return;
    }

    if (auto* parameter = getParameters()[index])
        parameter->sendValueChangedMessageToListeners (value);
}

//==============================================================================
void AudioFilePlayerAudioProcessor::handleAsyncUpdate()
{
    // Taken and cleared in one step, so each trigger is released once; -1 means none is waiting.
    const int momentary = pendingMomentaryParameter.exchange (-1);

    if (momentary == playFromBeginningParameter || momentary == playFromMarkerParameter || momentary == setMarkerParameter)
        report (momentary, 0.0f);

    if (auto* editor = dynamic_cast<AudioFilePlayerAudioProcessorEditor*> (getActiveEditor()))
        editor->getMainComponent().refreshFromProcessor();

    if (onRefresh != nullptr)
        onRefresh();
}

juce::AudioProcessorEditor* AudioFilePlayerAudioProcessor::createEditor()
{
    return headless ? nullptr : new AudioFilePlayerAudioProcessorEditor (*this);
}

void AudioFilePlayerAudioProcessor::timerCallback()
{
    // All waiting bits are taken at once; one set during the loop waits for the next tick. As this
    // is the message thread, report() now calls the listeners directly.
    if (const auto reports = deferredReports.exchange (0))
        for (int i = 0; i < numParameters; ++i)
            if ((reports & ((juce::uint64) 1 << i)) != 0)
                report (i, getParameter (i));

    if (refreshRequested.exchange (false))
        triggerAsyncUpdate();

    // While playing the position is told every quarter second, except while the
    // block's editor is open and a learn waits for a control or a parameter to move:
    // the position moves by itself and would be learned instead.
    if (++timerTicks >= 5)
    {
        // Five ticks of 50 ms make the quarter second.
        timerTicks = 0;

        if (playing.load() && ! isLearningWithEditorOpen())
            report (playheadParameter, playheadPosition.load());
    }
}

bool AudioFilePlayerAudioProcessor::isLearningWithEditorOpen() const
{
    // A learn matters here only while the editor is open; with it closed the position is always
    // reported.
    if (getActiveEditor() == nullptr)
        return false;

    if (auto* context = findContext())
        if (auto* listener = MIDIControlListener::find (*context); listener != nullptr && listener->isLearning())
            return true;

    auto* services = MainWindowServices::getCurrent();
    return services != nullptr && services->isWidgetInspectorLearningParameter();
}

//==============================================================================
// State

void AudioFilePlayerAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The attribute names are the stored format and must match those in setStateInformation, or
    // saved sessions lose the values.
    juce::XmlElement xml (DocumentNames::internalBlockState);
    xml.setAttribute ("globalplaymode", lanes.playMode.load());
    xml.setAttribute ("useglobalplayhead", useGlobalPlayhead.load() ? 1 : 0);
    xml.setAttribute ("EX_CURRENT_PLAYHEAD_POSITION", (double) playheadPosition.load());
    xml.setAttribute ("globalclickactive", clickActive.load() ? 1 : 0);
    xml.setAttribute ("globalloop", loop.load() ? 1 : 0);
    xml.setAttribute ("EX_MARKER_POSITION", (double) markerPosition.load());
    xml.setAttribute ("clickmidichannel", accentChannel.load());
    xml.setAttribute ("accentmidinote", accentNote.load());
    xml.setAttribute ("accentvelocity", accentVelocity.load());
    xml.setAttribute ("accentnotelength", accentNoteLength.load());
    xml.setAttribute ("beatmidinote", beatNote.load());
    xml.setAttribute ("beatvelocity", beatVelocity.load());
    xml.setAttribute ("beatnotelength", beatNoteLength.load());

    for (int i = 0; i < numLanes; ++i)
    {
        // Lane numbers in the attribute names start at 1, while the indices start at 0.
        const juce::String n (i + 1);
        const auto& slot = lanes.slot (i);
        // A lane whose file was missing still has its path here and so survives another save.
        xml.setAttribute ("lanefile" + n, lanes.lane (i).filePath);
        xml.setAttribute ("lanenumbeats" + n, slot.numBeats.load());
        xml.setAttribute ("lanenumbars" + n, slot.numBars.load());
        xml.setAttribute ("lanemasterslave" + n, slot.isMaster.load() ? 1 : 0);
        xml.setAttribute ("lanevolume" + n, (double) slot.volume.load());
        xml.setAttribute ("lane_is_oneshot" + n, slot.oneShot.load() ? 1 : 0);
        xml.setAttribute ("laneoutput" + n, slot.output.load());
        xml.setAttribute ("laneactive" + n, slot.active.load() ? 1 : 0);
    }

    copyXmlToBinary (xml, destData);
}

// Settings come first, then the files, then the master lane and finally the playhead, since each
// step uses what the earlier ones have set. Data that does not parse or has another root tag
// changes nothing.
void AudioFilePlayerAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size would turn into a huge unsigned number, so it is cut to 0 first.
    const auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr || ! xml->hasTagName (DocumentNames::internalBlockState))
        return;

    auto flag = [&] (const juce::String& name, bool fallback) { return xml->getBoolAttribute (name, fallback) ? 1.0f : 0.0f; };

    // The play mode is restored before any lane is switched on, because setLaneActive behaves
    // differently in the two modes. A missing attribute means single mode.
    setParameter (playModeParameter, xml->getIntAttribute ("globalplaymode", 1) >= 1 ? 1.0f : 0.0f);
    setParameter (clickParameter, flag ("globalclickactive", false));
    setParameter (loopParameter, flag ("globalloop", true));
    setParameter (markerParameter, (float) xml->getDoubleAttribute ("EX_MARKER_POSITION", 0.0));
    useGlobalPlayhead = xml->getBoolAttribute ("useglobalplayhead", useGlobalPlayhead.load());

    // Values the click cannot use (a missing attribute reads as 0) are brought into range.
    const int channel = juce::jlimit (1, 16, xml->getIntAttribute ("clickmidichannel", 0));
    accentChannel = channel;
    beatChannel = channel;
    accentNote = xml->getIntAttribute ("accentmidinote", 0);
    accentVelocity = xml->getIntAttribute ("accentvelocity", 0);
    accentNoteLength = juce::jlimit (1, 8, xml->getIntAttribute ("accentnotelength", 0));
    beatNote = xml->getIntAttribute ("beatmidinote", 0);
    beatVelocity = xml->getIntAttribute ("beatvelocity", 0);
    beatNoteLength = juce::jlimit (1, 8, xml->getIntAttribute ("beatnotelength", 0));

    // Kept in local arrays because loading or unloading a lane further down overwrites the slots.
    int beats[numLanes], bars[numLanes];
    bool masters[numLanes];

    for (int i = 0; i < numLanes; ++i)
    {
        const juce::String n (i + 1);
        auto& slot = lanes.slot (i);
        beats[i] = juce::jmax (1, xml->getIntAttribute ("lanenumbeats" + n, 0));
        bars[i] = juce::jmax (1, xml->getIntAttribute ("lanenumbars" + n, 0));
        masters[i] = xml->getBoolAttribute ("lanemasterslave" + n, false);
        slot.numBeats = beats[i];
        slot.numBars = bars[i];

        if (masters[i])
            lanes.markMasterLane (i);

        // A missing volume leaves the lane's present one, while a missing output falls back to
        // assignment 1, the first pair.
        slot.volume = juce::jmax (0.0f, (float) xml->getDoubleAttribute ("lanevolume" + n, (double) slot.volume.load()));
        report (laneVolumeParameter + i, slot.volume.load());
        setParameter (laneOneShotParameter + i, flag ("lane_is_oneshot" + n, false));
        slot.output = juce::jlimit (0, 12, xml->getIntAttribute ("laneoutput" + n, 1));
        report (laneOutputParameter + i, (float) slot.output.load() / 13.0f);
    }

    triggerAsyncUpdate();
    // Holds the flag up for the file loads below and puts it back when the method ends, by
    // whatever way.
    const juce::ScopedValueSetter<bool> restoring (restoringState, true);

    for (int i = 0; i < numLanes; ++i)
    {
        const juce::String n (i + 1);
        const auto path = xml->getStringAttribute ("lanefile" + n);
        const bool active = xml->getBoolAttribute ("laneactive" + n, false);

        if (path.isNotEmpty() && path != "/")
        {
            // A path that is not absolute is passed as an empty file, so the load fails with an
            // alert and the lane is marked as missing.
            if (! loadLaneFile (i, path, juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File()))
            {
                // The lane keeps its path, so saving again writes it back.
                auto missing = std::make_unique<SamplerLaneProcessor>();
                missing->markMissing (path);
                lanes.replaceLane (i, std::move (missing));
            }

            // A load resets beats and bars; the stored ones hold.
            lanes.slot (i).numBeats = beats[i];
            lanes.slot (i).numBars = bars[i];
            setParameter (laneActiveParameter + i, active ? 1.0f : 0.0f);
        }
        else
        {
            // A lane marked as missing has a path but no file, and it must be cleared as well.
            if (lanes.lane (i).hasFile || lanes.lane (i).filePath.isNotEmpty())
                unloadLane (i);

            lanes.slot (i).numBeats = beats[i];
            lanes.slot (i).numBars = bars[i];
            setParameter (laneActiveParameter + i, 0.0f);
        }
    }

    // The longest loaded lane is master; its stored beats and bars give the tempo.
    findMasterLane();

    // With no file loaded, findMasterLane returns before marking a master, so the stored marks are
    // applied again.
    if (masterLane.load() < 0)
        for (int i = 0; i < numLanes; ++i)
            if (masters[i])
                lanes.markMasterLane (i);

    // Left until last because setPlayheadPosition multiplies the fraction by the master's length,
    // which is known only after the files are loaded and the master is chosen.
    setParameter (playheadParameter, (float) xml->getDoubleAttribute ("EX_CURRENT_PLAYHEAD_POSITION", 0.0));
    triggerAsyncUpdate();
}
