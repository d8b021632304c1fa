#pragma once

#include "widgets/KVVisualScaleEditor.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

/**
    A plain copy of a widget's scale curve for the threads that write the widget's
    parameter: the 1001 points, the output range and the input range of the curve the
    performer edits in the widget's KVVisualScaleEditor (which is a Component and may be
    read on the message thread only).

    publish() takes a new copy from the editor whenever the curve changes (the widget
    calls it from the editor's change callback, which runs where the curve was changed:
    the message thread, or a script's thread for a script's curve edit). sample() reads
    the copy on any thread, the MIDI and OSC threads included, without a lock, a wait
    on a writer or an allocation.

    How the copy is swapped: there are two slots, one of them published. A publish
    writes the slot that is not published, under a sequence count that is odd while it
    writes, then publishes it. A reader takes the published slot and reads it between
    two loads of its count; only when a writer came back to that slot meanwhile (two
    publishes during one read) does the read start again, on the newer slot. The values
    are relaxed atomics, so a read racing a write is well defined.

    Writers are serialised by a lock that readers never take.
*/
class WidgetScaleCurve
{
public:
    /** The straight line over 0..100 (a new widget's curve). */
    WidgetScaleCurve();

    /** One consistent reading of the curve. */
    struct Sample
    {
        double output = 0.0;       ///< the curve's output for the input asked for
        double outputLow = 0.0;    ///< the curve's output range
        double outputHigh = 100.0;

        /** The middle of the output range: a pseudo-parameter above it is on. */
        double middle() const noexcept   { return std::abs (outputHigh - outputLow) / 2.0 + outputLow; }
    };

    /** The output for an input, as KVVisualScaleEditor::lookUpOutput gives it (the point
        at the rounded index, the input itself outside the range), with the output range
        read at the same time. Any thread; never locks or allocates. */
    Sample sample (double input) const noexcept   { return read<true> (input); }

    /** The output alone (the output range is not read): a parameter write's look-up. */
    double output (double input) const noexcept   { return read<false> (input).output; }

    /** Takes a copy of the editor's curve and publishes it. Writers only (the message
        thread or a script's thread); never called by a reader. */
    void publish (const KVVisualScaleEditor& editor);

    /** How many copies were published (the constructor's included). */
    juce::uint32 getPublishCount() const noexcept   { return publishCount.load(); }

private:
    using Points = std::array<std::atomic<double>, KVVisualScaleEditor::numPoints>;

    struct Slot
    {
        std::atomic<juce::uint32> sequence { 0 };
        std::atomic<double> minimum { 0.0 }, inputScale { 10.0 }, outputLow { 0.0 }, outputHigh { 100.0 };

        /** The points read: the slot's own, or the straight line over 0..100 that every
            new widget starts with (straightLinePoints), which costs a widget no copy of
            1001 points and a read no test of which one it is. */
        std::atomic<const Points*> source { nullptr };
        Points points;
    };

    /** The straight line over 0..100 (KVVisualScaleEditor::linearShape), made once. */
    static const Points& straightLinePoints() noexcept;

    void write (Slot&, const KVVisualScaleEditor*);

    template <bool withRange>
    Sample read (double input) const noexcept
    {
        // In the header: every parameter write of a widget samples the curve once.
        for (;;)
        {
            const auto& slot = slots[(size_t) published.load (std::memory_order_acquire)];
            const auto before = slot.sequence.load (std::memory_order_acquire);

            Sample s;
            const auto index = KVVisualScaleEditor::pointIndexFor ((input - slot.minimum.load (std::memory_order_relaxed))
                                                                       * slot.inputScale.load (std::memory_order_relaxed));
            s.output = index >= 0 ? (*slot.source.load (std::memory_order_relaxed))[(size_t) index].load (std::memory_order_relaxed)
                                  : input;

            if constexpr (withRange)
            {
                s.outputLow = slot.outputLow.load (std::memory_order_relaxed);
                s.outputHigh = slot.outputHigh.load (std::memory_order_relaxed);
            }

            std::atomic_thread_fence (std::memory_order_acquire);

            // An odd count: a writer came back to this slot (two publishes during this
            // read) and the other slot is published now.
            if (slot.sequence.load (std::memory_order_relaxed) == before && (before & 1u) == 0)
                return s;
        }
    }

    std::array<Slot, 2> slots;
    std::atomic<int> published { 0 };
    std::atomic<juce::uint32> publishCount { 0 };
    std::mutex writerLock;

    JUCE_DECLARE_NON_COPYABLE (WidgetScaleCurve)
};
