/*
 * Collects mono input into windows on the audio thread and finds their pitch when parameter 0 is
 * read. processBlock fills one slot block by block and publishes it through middleSlot; analyse
 * takes the newest slot, runs detectPeriod on it and names the result with findNote. The results
 * stay in atomics, which the other parameters and the texts report without a new analysis.
 * prepareToPlay must run first: until it has set the window sizes, processBlock and analyse return
 * early.
 */
#include "internalplugins/PitchDetectorAudioProcessor.h"

#include "base/MusicalText.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "internalplugins/PitchDetectorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace
{
    /** Below this peak (-70 dB full scale) the window counts as silence. */
    const float signalThreshold = std::pow (10.0f, -3.5f);

    double validA4 (double hertz)
    {
        return (std::isfinite (hertz) && hertz >= 400.0 && hertz <= 480.0) ? hertz : 440.0;
    }

    // first and second are the energies of the two stretches; detectPeriod divides cross by the
    // root of their product.
    struct Sums
    {
        double cross = 0.0, first = 0.0, second = 0.0;
    };

    /** The three sums of the correlation at one lag over n terms, four terms a step. */
    Sums correlate (const float* x, const float* y, int n) noexcept
    {
        Sums s;
        int k = 0;

        for (; k + 4 <= n; k += 4)
        {
            // Each product is formed in single precision and only then widened, while the totals
            // build up in double.
            s.cross  += (double) (x[k] * y[k])         + (double) (x[k + 1] * y[k + 1])
                      + (double) (x[k + 2] * y[k + 2]) + (double) (x[k + 3] * y[k + 3]);
            s.first  += (double) (x[k] * x[k])         + (double) (x[k + 1] * x[k + 1])
                      + (double) (x[k + 2] * x[k + 2]) + (double) (x[k + 3] * x[k + 3]);
            s.second += (double) (y[k] * y[k])         + (double) (y[k + 1] * y[k + 1])
                      + (double) (y[k + 2] * y[k + 2]) + (double) (y[k + 3] * y[k + 3]);
        }

        for (; k < n; ++k)
        {
            s.cross  += (double) (x[k] * y[k]);
            s.first  += (double) (x[k] * x[k]);
            s.second += (double) (y[k] * y[k]);
        }

        return s;
    }
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "PitchDetector", "Pitch", "4242", 4242, 1, 1, false, false };
    const InternalBlockProcessor::BlockTraits traits { "PITCHDETECTORSTATE" };   // nothing is stored in it
}

PitchDetectorAudioProcessor::PitchDetectorAudioProcessor()
    : InternalBlockProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::mono(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::mono(), true), description, traits)
{
    bypassable = true;
    noteTable = makeNoteTable (440.0);

    BlockParameter::addParameters (*this, *this, 5);
}

PitchDetectorAudioProcessor::~PitchDetectorAudioProcessor() = default;

//==============================================================================
void PitchDetectorAudioProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    // At 44100 Hz with blocks of 512, the lags run from 41 to 1604, and 2 x 1604 = 3208 samples
    // round up to 7 blocks, a window of 3584.
    setPlayConfigDetails (1, 1, rate, maximumBlockSize);

    const int b = juce::jmax (1, maximumBlockSize);
    const double r = rate > 0.0 ? rate : 44100.0;
    const int a = (int) (r / 1047.0) - 1;
    const int l = (int) (r / 27.5) + 1;
    const int blocks = (2 * l + b - 1) / b;
    const int length = blocks * b;

    // The correlation reads up to lag L + 1 over 2 L - i terms: the window must hold
    // 2 L + 1 samples, which blocks * b >= 2 L does not always give.
    const size_t slotSize = (size_t) juce::jmax (length, 2 * l + 2);

    // Keeps analyse out while the slots and the correlation scratch may be reallocated. It is
    // taken before the callback lock, and processBlock never takes it, so a running analysis
    // delays this method but not the audio.
    const juce::ScopedLock readers (readersLock);

    {
        // The audio thread processes under the block's callback lock: nothing runs
        // while the window changes shape.
        const juce::ScopedLock processing (getCallbackLock());

        sampleRate = r;
        blockSize = b;
        shortestLag = juce::jmax (1, a);
        longestLag = l;
        blocksPerWindow = blocks;
        windowLength = length;

        for (auto& slot : slots)
            if (slot.size() != slotSize)
                slot.assign (slotSize, 0.0f);

        // Only the filling position restarts. The three slot indices keep their values, so each
        // slot still has exactly one owner.
        blockCounter = 0;
        frequency = 0.0f;
    }

    // The highest index detectPeriod writes is L + 1, hence L + 2 values. The audio thread never
    // touches this vector, so the callback lock is no longer needed.
    correlation.assign ((size_t) longestLag + 2, 0.0);

    double reference = 440.0;

    // The option is cut to whole hertz, so 442.7 becomes 442. Text that does not parse as a number
    // reads as 0, which validA4 turns into 440.
    if (auto* context = findContext())
        reference = std::trunc (context->getStringOption (OptionKeys::tunerA4Freq).getDoubleValue());

    rebuildNoteTable (reference);
}

void PitchDetectorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (windowLength <= 0 || blocksPerWindow <= 0)
        return;

    // Every call fills exactly one stretch of blockSize samples, whatever the buffer holds: a
    // shorter buffer is padded with zeros and samples beyond blockSize are not analysed. This
    // keeps the write inside the slot. The buffer itself is only read, which is what passes the
    // audio through.
    float* window = slots[(size_t) writeSlot].data() + (size_t) blockCounter * (size_t) blockSize;
    const int n = juce::jmin (blockSize, buffer.getNumSamples());

    if (buffer.getNumChannels() > 0 && n > 0 && ! buffer.hasBeenCleared())
        juce::FloatVectorOperations::copy (window, buffer.getReadPointer (0), n);
    else
        juce::FloatVectorOperations::clear (window, blockSize);

    if (n < blockSize && n > 0)
        juce::FloatVectorOperations::clear (window + n, blockSize - n);

    if (++blockCounter >= blocksPerWindow)
    {
        // Publishes the full slot and takes back whichever one lay in the middle. From the initial
        // state, slot 0 goes in as 4 (0 with the fresh bit) and slot 1 becomes the next to fill.
        // If no reader came in between, the writer gets its own older window back and overwrites
        // it, so readers find the newest one. The mask strips the fresh bit before the index is
        // used.
        writeSlot = middleSlot.exchange (writeSlot | freshBit) & slotMask;
        blockCounter = 0;
    }
}

//==============================================================================
float PitchDetectorAudioProcessor::analyse()
{
    const juce::ScopedLock readers (readersLock);

    if (windowLength <= 0)
        return frequency.load();

    // Without the fresh bit the middle slot is one a reader gave back, so the current window is
    // analysed again instead. A newer window published between the load and the exchange does no
    // harm: the bit is still set and the newer slot is taken. Storing readSlot without the bit
    // marks the middle as consumed.
    if ((middleSlot.load() & freshBit) != 0)
        readSlot = middleSlot.exchange (readSlot) & slotMask;

    const auto& window = slots[(size_t) readSlot];
    float peak = 0.0f;

    for (int i = 0; i < windowLength; ++i)
        peak = juce::jmax (peak, std::abs (window[(size_t) i]));

    if (peak > signalThreshold)
    {
        signal = 1.0f;
        const auto period = (float) detectPeriod (window.data(), shortestLag, longestLag, correlation.data());

        // With no usable period, or with silence, the last frequency, note and deviation stay in
        // place; silence shows only in signal.
        if (period > 0.0f)
        {
            frequency = (float) (sampleRate / period);
            const auto note = findNote (noteTable, (double) frequency.load());
            deviation = note.deviation;
            noteNumber = note.number;
        }
    }
    else
    {
        signal = 0.0f;
    }

    return frequency.load();
}

juce::String PitchDetectorAudioProcessor::getNoteName() const
{
    const int note = noteNumber.load();
    return juce::isPositiveAndBelow (note, 128) ? getMidiNoteName (note, showOctaveNumbers) : juce::String ("(x)");
}

void PitchDetectorAudioProcessor::setA4 (double hertz)
{
    const juce::ScopedLock readers (readersLock);
    // The note and deviation already reported keep the old reference until the next analysis.
    rebuildNoteTable (hertz);
}

void PitchDetectorAudioProcessor::rebuildNoteTable (double hertz)
{
    const double reference = validA4 (hertz);
    noteTable = makeNoteTable (reference);
    a4 = reference;
}

//==============================================================================
PitchDetectorAudioProcessor::NoteTable PitchDetectorAudioProcessor::makeNoteTable (double a4Hertz)
{
    // The semitone as the single-precision ratio 1.0594631.
    const double ratio = (double) std::pow (2.0f, 1.0f / 12.0f);
    NoteTable table {};

    // Note 69 is A4 itself; note 60 lies nine semitones lower, 440 x 2^(-9/12) = 261.63 Hz.
    for (int i = 0; i < 128; ++i)
        table[(size_t) i] = a4Hertz * std::pow (ratio, (double) (i - 69));

    return table;
}

PitchDetectorAudioProcessor::Note PitchDetectorAudioProcessor::findNote (const NoteTable& table, double f)
{
    Note result;
    // upper_bound finds the first entry above f, so n - 1 and n enclose it, and a frequency equal
    // to an entry belongs to that entry with deviation 0. Zero or 128 means there is no neighbour
    // on one side.
    const auto n = (int) (std::upper_bound (table.begin(), table.end(), f) - table.begin());

    if (n <= 0 || n >= 128 || ! std::isfinite (f))
    {
        std::cout << "Something went wrong" << std::endl;
        return result;
    }

    const double lo = table[(size_t) n - 1], hi = table[(size_t) n];
    const double mid = (lo + hi) / 2.0;

    // With A4 = 440, 445 Hz lies between 440 and 466.16, below the midpoint 453.08: note 69,
    // deviation +19.1. 460 Hz lies above it: note 70, deviation -23.6.
    if (f < mid)
    {
        result.deviation = (f - lo) / (hi - lo) * 100.0;
        result.number = n - 1;
    }
    else
    {
        result.deviation = (f - hi) / (hi - lo) * 100.0;
        result.number = n;
    }

    return result;
}

double PitchDetectorAudioProcessor::detectPeriod (const float* x, int a, int L, double* r)
{
    // a must be at least 1 because r[a - 1] is written and read below.
    if (x == nullptr || r == nullptr || a < 1 || L <= a)
        return 0.0;

    // r[i] for the lags a - 1 ... L + 1.
    for (int i = a - 1; i <= L + 1; ++i)
    {
        // The term count shrinks as the lag grows, so the last sample read is x[2 L - 1] at every
        // lag. Dividing by the energy makes lags with different term counts, and loud and quiet
        // windows, comparable.
        const auto s = correlate (x, x + i, 2 * L - i);
        const double energy = std::sqrt (s.first * s.second);
        r[i] = energy > 0.0 ? s.cross / energy : 0.0;
    }

    int m = a;

    // The strict comparison keeps the shortest lag among equal peaks.
    for (int i = a + 1; i <= L; ++i)
        if (r[i] > r[m])
            m = i;

    if (r[m - 1] > r[m] && r[m + 1] > r[m])
        return 0.0;

    // Fits a parabola through the peak and its neighbours to get a fractional lag. Values 0.90,
    // 0.98, 0.94 around m = 100 give a curvature of 0.12 and tau = 100 + 0.5 x 0.04 / 0.12 =
    // 100.17. A curvature of 0 would divide by zero, so the whole lag is used.
    const double curvature = 2.0 * r[m] - r[m - 1] - r[m + 1];
    const double tau = curvature != 0.0 ? m + 0.5 * (r[m + 1] - r[m - 1]) / curvature : (double) m;

    // A period of tau / k correlates at every multiple j tau / k as well: the shortest
    // such period whose multiples all reach 90 % of the peak is the pitch.
    const int maxDivisor = m / a;

    // Going down from the largest divisor makes the first match the shortest period. With a = 41
    // and tau = 200.4 for a tone whose true period is 100.2, k = 4 tests lags 50, 100 and 150 and
    // fails at 50, k = 3 fails at 67, and k = 2 passes at 100, so 100.2 is returned instead of a
    // pitch one octave too low.
    for (int k = maxDivisor; k >= 2; --k)
    {
        bool allHigh = true;

        for (int j = 1; j < k && allHigh; ++j)
        {
            const int lag = (int) (j * tau / k + 0.5);
            // The range test comes first because r is filled only from a - 1 to L + 1.
            allHigh = lag >= a - 1 && lag <= L + 1 && r[lag] >= 0.9 * r[m];
        }

        if (allHigh)
            return tau / k;
    }

    return tau;
}

//==============================================================================
juce::String PitchDetectorAudioProcessor::frequencyText (double hertz)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", hertz);
    return juce::String (text);
}

// Cases 1 to 3 return what the last analysis left, so parameter 0 has to be read first to bring
// them up to date.
float PitchDetectorAudioProcessor::getParameterValueAt (int index) const
{
    switch (index)
    {
        // Reading the frequency is what runs an analysis, as any host's read does.
        case 0:  return const_cast<PitchDetectorAudioProcessor*> (this)->analyse();
        case 1:  return (float) noteNumber.load();
        case 2:  return (float) deviation.load();
        case 3:  return signal.load();
        case 4:  return (float) a4.load();
        default: return 0.0f;
    }
}

void PitchDetectorAudioProcessor::storeParameterValue (int index, float value)
{
    if (index != 4 || ! std::isfinite (value))
        return;

    // 0.5 gives 440 Hz and 0.25 gives 420; 1.5 would give 520, outside the accepted range, and
    // falls back to 440. Reading returns hertz, so a value read here is not one to write back.
    setA4 ((double) value * 80.0 + 400.0);
}

juce::String PitchDetectorAudioProcessor::getParameterNameAt (int index) const
{
    switch (index)
    {
        case 0:  return "Detected Frequency";
        case 1:  return "Detected Note";
        case 2:  return "Percent Change";
        case 3:  return "Signal strength";
        case 4:  return "A4 Frequency";
        default: return {};
    }
}

juce::String PitchDetectorAudioProcessor::getParameterTextAt (int index) const
{
    switch (index)
    {
        // Uses the stored frequency, so asking for the text does not start an analysis.
        case 0:  return frequencyText ((double) frequency.load());
        case 1:  return getNoteName();
        case 2:  return juce::String (deviation.load(), 2) + "%";
        case 3:  return signal.load() > 0.0f ? "Ok" : "Too low";
        case 4:  return frequencyText (a4.load()) + "Hz";
        default: return frequencyText ((double) getParameterValueAt (index));
    }
}

//==============================================================================
juce::AudioProcessorEditor* PitchDetectorAudioProcessor::createEditor()
{
    return new PitchDetectorEditor (*this);
}
