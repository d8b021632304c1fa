/*
 * Copies the editor's curve into the slot readers are not using and then makes that slot the
 * published one. The index and each slot's count carry the ordering between threads; the values
 * themselves are relaxed. A new curve borrows one shared straight line until its first publish
 * fills a slot's own points.
 */
#include "widgets/WidgetScaleCurve.h"

#include <cmath>
#include <type_traits>

WidgetScaleCurve::WidgetScaleCurve()
{
    // Only the published slot needs the straight line: the other one is written whole
    // by the first publish before it is published.
    write (slots[0], nullptr);
}

const WidgetScaleCurve::Points& WidgetScaleCurve::straightLinePoints() noexcept
{
    // Made on first use and never destroyed before the widgets (its destructor does
    // nothing).
    struct StraightLine
    {
        Points points;

        StraightLine() noexcept
        {
            for (int i = 0; i < KVVisualScaleEditor::numPoints; ++i)
                points[(size_t) i].store (KVVisualScaleEditor::linearShape (i, 0.0, 100.0), std::memory_order_relaxed);
        }
    };

    static_assert (std::is_trivially_destructible_v<StraightLine>);
    static const StraightLine line;
    return line.points;
}

void WidgetScaleCurve::publish (const KVVisualScaleEditor& editor)
{
    const std::lock_guard<std::mutex> writing (writerLock);
    // Relaxed is enough here: only writers change the index, and the lock already orders them.
    const auto next = 1 - published.load (std::memory_order_relaxed);
    write (slots[(size_t) next], &editor);
    published.store (next, std::memory_order_release);
}

void WidgetScaleCurve::write (Slot& slot, const KVVisualScaleEditor* editor)
{
    const auto sequence = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (sequence + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the values below: a reader that picked up any new value then
    // sees a changed count and reads again.
    std::atomic_thread_fence (std::memory_order_release);

    const auto minimum = editor != nullptr ? editor->getMinimum() : 0.0;
    const auto maximum = editor != nullptr ? editor->getMaximum() : 100.0;
    slot.minimum.store (minimum, std::memory_order_relaxed);
    // A scale of 10 over 0..100 takes input 50 to index 500 of the 1001 points.
    slot.inputScale.store (editor != nullptr ? editor->getInputScale() : 10.0, std::memory_order_relaxed);
    slot.outputLow.store (editor != nullptr ? editor->getOutputLow() : minimum, std::memory_order_relaxed);
    slot.outputHigh.store (editor != nullptr ? editor->getOutputHigh() : maximum, std::memory_order_relaxed);

    if (editor != nullptr)
    {
        // Four points a step: every panel restore copies each widget's curve once.
        const auto& points = editor->getPoints();
        size_t i = 0;

        for (; i + 4 <= points.size(); i += 4)
        {
            slot.points[i].store (points[i], std::memory_order_relaxed);
            slot.points[i + 1].store (points[i + 1], std::memory_order_relaxed);
            slot.points[i + 2].store (points[i + 2], std::memory_order_relaxed);
            slot.points[i + 3].store (points[i + 3], std::memory_order_relaxed);
        }

        // 1001 points are 250 steps of four and one left over, the curve's last point.
        for (; i < points.size(); ++i)
            slot.points[i].store (points[i], std::memory_order_relaxed);
    }

    // Without an editor the slot's own points were not filled, so the source must be the shared
    // line.
    slot.source.store (editor != nullptr ? &slot.points : &straightLinePoints(), std::memory_order_relaxed);
    // Even again, and two higher than before (0, 1, 2), so a read that spans the whole write
    // notices it too.
    slot.sequence.store (sequence + 2, std::memory_order_release);
    ++publishCount;
}
