/*
 * Resizes a target component by its border and ties that to the widget that owns it. A press
 * prepares the enclosing rack view for a bounds change, then each drag step resizes the target
 * and, for a caption, updates the caption's share of the widget.
 */
#include "widgets/UndoableResizableBorderComponent.h"

#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

UndoableResizableBorderComponent::UndoableResizableBorderComponent (VantorWidget& ownerWidget, juce::Component& targetComponent,
                                                                    juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableBorderComponent (&targetComponent, constrainer), owner (ownerWidget), target (&targetComponent)
{
}

void UndoableResizableBorderComponent::mouseDown (const juce::MouseEvent& e)
{
    // The safe pointer turns null once the target is deleted.
    if (target == nullptr)
        return;

    juce::ResizableBorderComponent::mouseDown (e);

    if (auto* panel = dynamic_cast<RackUnit*> (owner.getParentComponent()))
        panel->getRackView().prepareForWidgetBoundsChange();
}

void UndoableResizableBorderComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (target == nullptr)
        return;

    juce::ResizableBorderComponent::mouseDrag (e);

    // The caption's top edge: its share of the widget height follows.
    if (target == &owner.getCaptionLabel() && ! owner.binding().isDirectlyBound() && getCurrentZone().isDraggingTopEdge()
         && owner.getHeight() > 0)
    {
        // Measured after the base class has applied the new bounds: a caption 20 high in a widget
        // of 80 gives 0.25. A caption taller than the widget exceeds 1 and is not stored.
        const double share = (double) target->getHeight() / (double) owner.getHeight();

        if (share >= 0.0 && share <= 1.0)
        {
            owner.look().setCaptionProportion (share);
            owner.look().setCaptionHeightPending (true);
            owner.resized();
        }
    }
}
