/*
 * Shows the last played note with its input and output velocity as two bars, then fades and clears
 * it. showNote packs the whole note into one atomic 64-bit word, and every reader unpacks a single
 * load, so it sees the old note or the new one but never a mix. A 50 ms timer counts the remaining
 * time down inside that word and stops when it reaches zero.
 */
#include "ui/KVNoteDisplayComponent.h"

static_assert (std::atomic<juce::uint64>::is_always_lock_free, "the note display publishes one lock-free word");

// Status 0x90, note 60, output velocity 100, input velocity 80 and 1000 ms left give
// 0x643c9050000003e8. unpack must use the same shifts.
juce::uint64 KVNoteDisplayComponent::pack (const Shown& s) noexcept
{
    return (juce::uint64) (juce::uint32) s.remainingMs
         | ((juce::uint64) (juce::uint8) s.inputVelocity << 32)
         | ((juce::uint64) s.status << 40)
         | ((juce::uint64) s.data1 << 48)
         | ((juce::uint64) s.data2 << 56);
}

KVNoteDisplayComponent::Shown KVNoteDisplayComponent::unpack (juce::uint64 word) noexcept
{
    Shown s;
    s.remainingMs = (int) (juce::uint32) (word & 0xffffffffu);
    s.inputVelocity = (int) ((word >> 32) & 0xff);
    s.status = (juce::uint8) ((word >> 40) & 0xff);
    s.data1 = (juce::uint8) ((word >> 48) & 0xff);
    s.data2 = (juce::uint8) ((word >> 56) & 0xff);
    return s;
}

KVNoteDisplayComponent::KVNoteDisplayComponent()
    : shown (pack (Shown()))
{
    // An opaque component must cover its whole area, which the fill at the start of paint does;
    // backgroundColour must therefore have no transparency.
    setOpaque (true);
}

KVNoteDisplayComponent::~KVNoteDisplayComponent()
{
    stopTimer();
    cancelPendingUpdate();
}

void KVNoteDisplayComponent::showNote (int inputVelocity, const juce::MidiMessage& outputMessage)
{
    if (inputVelocity <= 0 || ! outputMessage.isNoteOn (false) || outputMessage.getRawDataSize() < 3)
        return;

    const auto* data = outputMessage.getRawData();
    Shown s;
    s.remainingMs = holdTimeMs;
    // The field has 8 bits: without the cap, 256 would wrap to 0 and count as no note.
    s.inputVelocity = juce::jmin (inputVelocity, 255);
    s.status = data[0];
    s.data1 = data[1];
    s.data2 = data[2];
    shown.store (pack (s));

    triggerAsyncUpdate();
    // The period must equal the 50 that timerCallback subtracts, or the hold time comes out wrong.
    startTimer (50);
}

int KVNoteDisplayComponent::getInputVelocity() const noexcept
{
    return unpack (shown.load()).inputVelocity;
}

juce::MidiMessage KVNoteDisplayComponent::getOutputMessage() const
{
    const auto s = unpack (shown.load());
    return juce::MidiMessage (s.status, s.data1, s.data2, 0.0);
}

int KVNoteDisplayComponent::getRemainingMs() const noexcept
{
    return unpack (shown.load()).remainingMs;
}

void KVNoteDisplayComponent::handleAsyncUpdate()
{
    repaint();
}

void KVNoteDisplayComponent::timerCallback()
{
    auto word = shown.load();
    Shown next;

    for (;;)
    {
        next = unpack (word);
        next.remainingMs -= 50;
        if (next.remainingMs <= 0)
            next = Shown();   // cleared: nothing shown, no time left

        // If showNote has stored another note since the load, the exchange fails and puts that
        // note into word, and the loop counts it down instead of overwriting it.
        if (shown.compare_exchange_weak (word, pack (next)))
            break;
    }

    if (next.remainingMs <= 0)
    {
        // The timer is stopped before the word is read again; the other order could stop the timer
        // of a note that arrived in between.
        stopTimer();

        // A note that came in meanwhile keeps its own timer running.
        if (unpack (shown.load()).remainingMs > 0)
            startTimer (50);
    }

    repaint();
}

juce::String KVNoteDisplayComponent::getNoteName (int noteNumber)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (noteNumber < 0 || noteNumber >= 128)
        return {};
    // Note 60 is 60 / 12 - 2 = 3, so "C3"; 0 is "C-2" and 127 is "G8".
    return juce::String (names[noteNumber % 12]) + juce::String (noteNumber / 12 - 2);
}

void KVNoteDisplayComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto s = unpack (shown.load());

    g.fillAll (backgroundColour);
    g.setColour (outColour.withAlpha ((juce::uint8) 0x3f));
    g.drawRect (0, 0, w, h, 1);

    // The mask drops the channel, so 0x93 counts as a note-on just as 0x90 does.
    const bool isNoteOn = (s.status & 0xf0) == 0x90 && s.data2 > 0;
    if (s.inputVelocity <= 0 || ! isNoteOn)
        return;

    // Velocity 127 fills the height: at 254 pixels, 64 gives a bar of 128. Input velocities above
    // 127 start above the top edge and are clipped.
    const float k = (float) h / 127.0f;
    const int t = juce::roundToInt ((float) s.inputVelocity * k);
    g.setColour (inColour.withAlpha ((juce::uint8) 0x3f));
    g.fillRect (0, h - t, w / 2, t);
    g.drawLine (0.0f, (float) (h - t), (float) (w / 2), (float) (h - t));

    const int outputVelocity = s.data2;
    const int u = juce::roundToInt ((float) outputVelocity * k);
    g.setColour (outColour.withAlpha ((juce::uint8) 0xbf));
    g.fillRect (w / 2, h - u, w - w / 2, u);
    g.setColour (inColour.withAlpha ((juce::uint8) 0x3f));
    g.drawLine ((float) (w / 2), (float) (h - u), (float) w, (float) (h - u));

    const auto textArea = juce::Rectangle<int> (2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4));
    g.setColour (inColour.withAlpha ((juce::uint8) 0x99));
    g.setFont (10.0f);
    g.drawText ("IN: " + juce::String (s.inputVelocity), textArea, juce::Justification::bottomLeft, false);
    g.drawText ("OUT: " + juce::String (outputVelocity), textArea, juce::Justification::bottomRight, false);

    g.setColour (inColour.withAlpha ((juce::uint8) 0xd9));
    g.setFont ((float) h / 3.0f);
    g.drawText (getNoteName (s.data1), juce::Rectangle<int> (4, 4, juce::jmax (0, w - 8), juce::jmax (0, h - 8)),
                juce::Justification::centred, false);

    if ((float) s.remainingMs < (float) holdTimeMs / 3.0f)
    {
        // In the last third of the hold time the background covers everything drawn so far, from
        // about 0.67 opaque at one third left to 0.83 at one sixth, and nearer to 1 as time runs
        // out.
        g.setColour (backgroundColour.withAlpha (1.0f - (float) s.remainingMs / (float) holdTimeMs));
        g.fillAll();
    }
}
