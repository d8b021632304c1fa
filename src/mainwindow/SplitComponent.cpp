/*
 * Lays out two panes side by side with a draggable bar between them. The bar's X position is the
 * split: dragging, setSplitPosition() and updateLayout() move the bar, store lastPosition and call
 * layoutPanes(), which sizes both panes from the bar. resized() works from lastPosition instead,
 * so the stored value has to follow each move.
 */
#include "mainwindow/SplitComponent.h"

SplitComponent::SplitBar::SplitBar (SplitComponent& o, int min, int max)
    : owner (o), minimum (min), maximum (max)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setRepaintsOnMouseActivity (true);
}

void SplitComponent::SplitBar::paint (juce::Graphics& g)
{
    getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), true,
                                                      isMouseOver(), isMouseButtonDown());
}

void SplitComponent::SplitBar::mouseDown (const juce::MouseEvent&)
{
    // The drag distance counts from the press, so it is added to this fixed start and not to the
    // moving bar's position.
    dragStart = getX();
}

void SplitComponent::SplitBar::mouseDrag (const juce::MouseEvent& e)
{
    int wanted = dragStart + juce::roundToInt ((float) e.getDistanceFromDragStartX());
    wanted = juce::jlimit (0, juce::jmax (0, owner.getWidth() - getWidth()), wanted);
    // With a range of 100 to 300, 50 becomes 100 and 350 becomes 300.
    wanted = wanted <= maximum ? juce::jmax (wanted, minimum) : maximum;

    if (wanted == getX())
        return;

    setTopLeftPosition (owner.clampToRange (wanted), 0);
    owner.lastPosition = wanted;
    owner.layoutPanes();
}

//==============================================================================
SplitComponent::SplitComponent (juce::Component* firstComponent, juce::Component* secondComponent, int minimum, int maximum)
    : bar (*this, minimum, maximum), first (firstComponent), second (secondComponent)
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    bar.setBounds (getWidth() / 4, 0, barThickness, getHeight());
    lastPosition = bar.getX();

    if (first != nullptr)
        addAndMakeVisible (first);
    if (second != nullptr)
        addAndMakeVisible (second);
    // Added after the panes so that it lies above them.
    addAndMakeVisible (bar);
}

SplitComponent::~SplitComponent()
{
    // The panes belong to the split's owner.
    removeAllChildren();
}

int SplitComponent::clampToRange (int position) const
{
    // The bar's minimum plays no part here; it limits dragging only. A negative maximum counts as
    // 0.
    return juce::jlimit (0, juce::jmax (0, bar.maximum), position);
}

void SplitComponent::setSplitPosition (int position)
{
    // Position 0 is allowed even below the bar's minimum, and gives the first pane no width.
    position = juce::jmin (position, bar.maximum);
    if (position <= 0)
        position = 0;

    bar.setTopLeftPosition (position, 0);
    lastPosition = position;
    // Moving the bar does not resize the split, so resized() will not do this.
    layoutPanes();
}

void SplitComponent::updateLayout()
{
    bar.setSize (0, getHeight());
    // A bar beyond the right edge is pulled back to it, and lastPosition then takes the reduced
    // value, so widening later does not restore the old one.
    bar.setTopLeftPosition (clampToRange (juce::jmin (bar.getX(), getWidth())), 0);
    lastPosition = bar.getX();
    layoutPanes();
}

int SplitComponent::getSplitPosition() const
{
    return bar.getX();
}

void SplitComponent::layoutPanes()
{
    const int x = bar.getX();

    if (first != nullptr)
        first->setBounds (0, 0, x, getHeight());
    if (second != nullptr)
        second->setBounds (x + bar.getWidth(), 0, getWidth() - bar.getWidth() - x, getHeight());
}

void SplitComponent::resized()
{
    // The first pane keeps its width and the second takes the change: at position 200, growing
    // from 600 to 800 gives all 200 to the second.
    const int position = juce::jmax (0, juce::jmin (lastPosition, bar.maximum));
    bar.setBounds (position, 0, bar.getWidth(), getHeight());
    layoutPanes();
}

void SplitComponent::fillParent()
{
    if (fillsParent)
        if (auto* parent = getParentComponent())
            setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void SplitComponent::parentHierarchyChanged()
{
    // Fills the new parent on being added, without waiting for that parent to change size.
    fillParent();
}

void SplitComponent::parentSizeChanged()
{
    fillParent();
}
