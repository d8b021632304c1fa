#include "widgets/RackUnit.h"

#include "base/SafeFileWriter.h"
#include "engine/RackSpace.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/WidgetPaletteSource.h"
#include "widgets/RackView.h"

#include <cmath>

namespace
{
    constexpr double currentVersion = 4.2;

    /** Rounds half to even, as the layout does. */
    int roundEven (double v)   { return (int) std::nearbyint (v); }
}

RackUnit::RackUnit (RackView& owner, int size, int style)
    : rackView (owner), sizeCode (size), styleCode (style > 11 && style != customColourStyle ? 0 : style)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    const juce::Colour red (0xff8b0000);
    auto darker = [] (juce::uint8 c) { return (juce::uint8) (c * 0.71428573f); };
    replaceLabel.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    replaceLabel.setJustificationType (juce::Justification::centred);
    replaceLabel.setEditable (false);
    replaceLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    replaceLabel.setColour (juce::Label::backgroundColourId,
                            juce::Colour (darker (red.getRed()), darker (red.getGreen()), darker (red.getBlue()), (juce::uint8) 0x7f));
    replaceLabel.setSize (10, 24);
    addChildComponent (replaceLabel);

    setSize (600, 400);
}

RackUnit::~RackUnit()
{
    // Widgets tell their rackspace when they go: last first, while the panel exists.
    while (! widgets.isEmpty())
    {
        auto* w = widgets.removeAndReturn (widgets.size() - 1);
        rackView.forgetWidget (w);
        delete w;
    }
}

VantorWidget* RackUnit::addWidget (std::unique_ptr<VantorWidget> widget)
{
    if (widget == nullptr)
        return nullptr;

    auto* w = widget.release();
    addAndMakeVisible (w);
    widgets.add (w);
    return w;
}

void RackUnit::deleteWidget (VantorWidget* widget)
{
    if (widget == nullptr || ! widgets.contains (widget))
        return;

    rackView.forgetWidget (widget);
    widgets.removeFirstMatchingValue (widget);
    removeChildComponent (widget);
    delete widget;
}

void RackUnit::releaseWidget (VantorWidget* widget)
{
    if (widget == nullptr || ! widgets.contains (widget))
        return;

    widgets.removeFirstMatchingValue (widget);
    removeChildComponent (widget);
}

void RackUnit::setSizeInUnits (int newSize)
{
    sizeCode = newSize;
    rackView.resized();

    if (auto* owner = rackView.getOwner())
        owner->changed();
}

//==============================================================================
juce::Rectangle<int> RackUnit::getUsableArea() const
{
    return { VantorWidget::panelMarginX, VantorWidget::panelMarginY,
             getWidth() - 2 * VantorWidget::panelMarginX, getHeight() - 2 * VantorWidget::panelMarginY };
}

juce::Rectangle<int> RackUnit::clampToUsableArea (juce::Rectangle<int> r) const
{
    const int mx = VantorWidget::panelMarginX, my = VantorWidget::panelMarginY;

    if (r.getX() < mx)
        r.setX (mx);
    else if (getWidth() - mx < r.getRight())
        r.setX (getWidth() - mx - r.getWidth());

    if (r.getY() < my)
        r.setY (my);
    else if (getHeight() - my < r.getBottom())
        r.setY (getHeight() - my - r.getHeight());

    return r;
}

void RackUnit::placeWidget (VantorWidget& w, juce::Rectangle<double> reference)
{
    const double width = reference.getWidth() * w.relativeWidth, height = reference.getHeight() * w.relativeHeight;
    const double x = reference.getX() + reference.getWidth() * w.relativeX - width / 2.0;
    const double y = reference.getY() + reference.getHeight() * w.relativeY - height / 2.0;

    const auto bounds = clampToUsableArea ({ roundEven (x), roundEven (y), roundEven (width), roundEven (height) });
    w.captionHeightPending = true;
    w.setBounds (bounds);
}

void RackUnit::resized()
{
    const auto usable = getUsableArea().toDouble();

    if (usable.getWidth() <= 0.0 || usable.getHeight() <= 0.0)
        return;

    for (int i = 0; i < getNumWidgets(); ++i)
        placeWidget (*getWidget (i), usable);
}

void RackUnit::paint (juce::Graphics& g)
{
    RackUnitLook look;
    look.width = getWidth();
    look.height = getHeight();
    look.style = styleCode;
    look.customColour = juce::Colour (colour);
    look.isGlobal = rackView.getOwner() != nullptr && rackView.getOwner()->isGlobalRackspace();

    if (auto* lf = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()))
        lf->drawRackUnit (g, look);
    else
        g.fillAll (juce::Colour (colour));
}

void RackUnit::mouseDown (const juce::MouseEvent&)
{
    if (! rackView.editMode)
        return;

    rackView.selectWidget (nullptr, true);
    rackView.setCurrentPanel (this);

    if (isShowing())
        grabKeyboardFocus();
}

void RackUnit::visibilityChanged()
{
    for (int i = 0; i < getNumWidgets(); ++i)
        getWidget (i)->visibilityChanged();
}

void RackUnit::setEditMode (bool editing)
{
    for (int i = 0; i < getNumWidgets(); ++i)
        getWidget (i)->setEditMode (editing);

    if (editing && isShowing())
        grabKeyboardFocus();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> RackUnit::createXml (bool forCopy) const
{
    auto e = std::make_unique<juce::XmlElement> ("RACKUNIT");
    e->setAttribute ("size", sizeCode);
    e->setAttribute ("style", styleCode);
    e->setAttribute ("color", juce::String::toHexString ((juce::int64) colour));
    e->setAttribute ("ver", "4.2");

    for (int i = 0; i < getNumWidgets(); ++i)
        e->addChildElement (getWidget (i)->createXml (forCopy).release());

    return e;
}

void RackUnit::restoreFromXml (const juce::XmlElement& element, MidiAssignmentTable* assignments,
                               ConsumedEventTable* consumedEvents)
{
    if (element.hasAttribute ("color"))
        colour = (juce::uint32) element.getStringAttribute ("color").getHexValue32();

    const double version = element.getStringAttribute ("ver").getDoubleValue();

    // Before version 4 the geometry was relative to the whole panel.
    const auto reference = version < 4.0 ? getLocalBounds().toDouble() : getUsableArea().toDouble();

    for (auto* child : element.getChildWithTagNameIterator ("WIDGET"))
    {
        auto widget = VantorWidget::restoreFromXml (rackView.getOwner(), *child, assignments, consumedEvents);

        if (widget == nullptr)
            continue;

        auto* w = addWidget (std::move (widget));
        w->setEditMode (rackView.editMode);

        if (reference.getWidth() > 0.0 && reference.getHeight() > 0.0)
        {
            placeWidget (*w, reference);

            if (version < 4.0)
            {
                w->lastPosition = w->getPosition();
                w->storeRelativePosition();
                w->storeRelativeSize();
            }
        }
    }

    for (int i = 0; i < getNumWidgets(); ++i)
        if (auto* w = getWidget (i); w->ignoresVariations)
            w->setWidgetValue (w->currentValue(), true);
}

juce::Result RackUnit::loadFromXmlText (const juce::String& text)
{
    const auto failure = juce::Result::fail ("Not a valid KV Panel file");
    auto root = juce::parseXML (text);

    if (root == nullptr || ! root->hasTagName ("RACKUNIT"))
        return failure;

    setSizeInUnits (root->getStringAttribute ("size").getIntValue());
    styleCode = root->getStringAttribute ("style").getIntValue();
    repaint();

    auto* owner = rackView.getOwner();
    restoreFromXml (*root, owner != nullptr ? &owner->midiAssignments : nullptr,
                    owner != nullptr ? &owner->consumedMidiEvents : nullptr);
    return juce::Result::ok();
}

juce::Result RackUnit::loadDocument (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("Not a valid KV Panel file");

    return loadFromXmlText (file.loadFileAsString());
}

juce::Result RackUnit::saveDocument (const juce::File& file) const
{
    const auto text = createXml (true)->toString();

    if (SafeFileWriter::write (file, text).wasOk())
        return juce::Result::ok();

    return juce::Result::fail ("Couldn't write to the file");
}

//==============================================================================
// Drops from the widget palette

namespace
{
    const WidgetPaletteSource* paletteOf (const juce::DragAndDropTarget::SourceDetails& details)
    {
        return dynamic_cast<const WidgetPaletteSource*> (details.sourceComponent.get());
    }
}

bool RackUnit::isInsideUsableArea (juce::Point<int> p) const
{
    const int mx = VantorWidget::panelMarginX, my = VantorWidget::panelMarginY;
    return mx < p.x && p.x < getWidth() - mx && my < p.y && p.y < getHeight() - my;
}

bool RackUnit::isInterestedInDragSource (const SourceDetails& details)
{
    return paletteOf (details) != nullptr;
}

void RackUnit::itemDragEnter (const SourceDetails&)
{
    dragHovering = true;
    replaceLabel.setVisible (false);
    dropTargets.clear();

    for (auto* w : widgets)
    {
        const auto b = w->getBounds();
        dropTargets.emplace_back (w, juce::Rectangle<int> (b.getX() + b.getWidth() / 4, b.getY() + b.getHeight() / 4,
                                                           juce::jmax (0, b.getWidth() - 2 * (b.getWidth() / 4)),
                                                           juce::jmax (0, b.getHeight() - 2 * (b.getHeight() / 4))));
    }

    repaint();
}

VantorWidget* RackUnit::findReplaceTarget (const WidgetStyle& style, int count, juce::Point<int> at) const
{
    if (count >= 2)
        return nullptr;

    for (auto& [w, inner] : dropTargets)
        if (widgets.contains (w) && inner.contains (at) && w->type == style.widgetKind && w->style != style.styleIndex)
            return w;

    return nullptr;
}

void RackUnit::itemDragMove (const SourceDetails& details)
{
    const auto* palette = paletteOf (details);
    const auto* style = palette != nullptr ? palette->getSelectedStyle() : nullptr;
    auto* target = style != nullptr ? findReplaceTarget (*style, palette->getDropCount(), details.localPosition.toInt()) : nullptr;

    if (target != nullptr)
    {
        replaceLabel.setBounds (target->getBounds());
        replaceLabel.setVisible (true);
        replaceLabel.toFront (false);
    }
    else
    {
        replaceLabel.setVisible (false);
    }

    if (const bool inside = isInsideUsableArea (details.localPosition.toInt()); inside != dragHovering)
    {
        dragHovering = inside;
        repaint();
    }
}

void RackUnit::itemDragExit (const SourceDetails&)
{
    replaceLabel.setVisible (false);
    dragHovering = false;
    repaint();
}

void RackUnit::itemDropped (const SourceDetails& details)
{
    const auto* palette = paletteOf (details);

    if (palette != nullptr)
        if (const auto* style = palette->getSelectedStyle())
            dropStyle (*style, palette->getDropCount(), palette->isDropVertical(), details.localPosition.toInt());

    replaceLabel.setVisible (false);
    dragHovering = false;
    repaint();
}

void RackUnit::dropStyle (const WidgetStyle& style, int count, bool vertically, juce::Point<int> at)
{
    replaceLabel.setVisible (false);
    count = juce::jmax (1, count);

    if (count == 1)
    {
        if (auto* target = findReplaceTarget (style, count, at))
        {
            target->setWidgetStyle (style.styleIndex);
            target->resized();
            target->repaint();
            rackView.selectWidget (nullptr, true);   // it alone, even when it was selected
            rackView.selectWidget (target, true);

            if (isShowing())
                grabKeyboardFocus();

            return;
        }
    }

    if (! isInsideUsableArea (at))
        return;

    auto* owner = rackView.getOwner();
    std::vector<std::unique_ptr<VantorWidget>> made;

    // Nine drawbars make an organ's set of nine, coloured as the footages are.
    if (count == 9 && style.name == "Organ Drawbars" && style.styleIndex >= 10 && style.styleIndex <= 12)
    {
        for (int drawbarStyle : { 11, 11, 12, 12, 10, 12, 10, 10, 12 })
            made.push_back (VantorWidget::createWidget (owner, VantorWidget::knob, drawbarStyle, true));
    }
    else
    {
        for (int i = 0; i < count; ++i)
            made.push_back (VantorWidget::createWidget (owner, style.widgetKind, style.styleIndex, true));
    }

    const double k = getWidth() / referenceWidth;
    int offset = 0, i = 0;

    for (auto& widget : made)
    {
        if (widget == nullptr)
            continue;

        auto* w = widget.get();
        w->setEditMode (true);
        const int width = w->getWidth(), height = w->getHeight();
        int x = at.x - width / 2, y = at.y - height / 2;
        const int newWidth = juce::roundToInt (width * k), newHeight = juce::roundToInt (height * k);

        if (vertically)
            y += offset;
        else
            x += offset;

        w->setBounds (x, y, newWidth, newHeight);
        addWidget (std::move (widget));
        w->constrainToPanel();
        w->storeRelativeSize();
        w->storeRelativePosition();
        w->captionHeightPending = true;
        w->resized();
        rackView.selectWidget (w, i == 0);

        if (isShowing())
            grabKeyboardFocus();

        offset += (vertically ? newHeight : newWidth) + 2;
        ++i;
    }

    if (owner != nullptr)
        owner->changed();
}
