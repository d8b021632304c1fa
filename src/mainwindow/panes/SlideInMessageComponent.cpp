/*
 * Builds hint panels that own themselves, slides them up from the bottom edge of a pane and
 * removes them again. showSlideInMessage() creates a panel, fills its children, measures the
 * wrapped text, attaches the panel to the parent and only then starts watching that parent. From
 * there the panel ends through dismiss(), or through a listener callback when the parent is
 * resized or deleted. Both ways run the destructor, which takes the panel off the shared list of
 * open panels. Code that may run after a panel has gone asks that list before using the pointer.
 */
#include "mainwindow/panes/SlideInMessageComponent.h"

#include "ui/PathShapes.h"

#include "mainwindow/SplitComponent.h"

namespace
{
// The list holds plain pointers and owns nothing: the constructor adds a panel and the destructor
// removes it, so membership means the panel is still alive. It is returned by reference so that
// both change the same array.
juce::Array<SlideInMessageComponent*>& openMessages()
{
    static juce::Array<SlideInMessageComponent*> list;
    return list;
}

// The close button's cross, drawn in a 32 x 32 box.
std::unique_ptr<juce::Drawable> createCrossIcon()
{
    juce::Path cross;
    PathShapes::addPolyline (cross, { { 8.0f, 8.0f }, { 24.0f, 24.0f } });
    PathShapes::addPolyline (cross, { { 24.0f, 8.0f }, { 8.0f, 24.0f } });

    auto path = std::make_unique<juce::DrawablePath>();
    path->setPath (cross);
    // With a transparent fill only the 3-unit stroke of the two diagonals shows.
    path->setFill (juce::FillType (juce::Colours::transparentBlack));
    path->setStrokeFill (juce::FillType (juce::Colour (0xffd0d0d0)));
    path->setStrokeThickness (3.0f);

    // A transparent square keeps the cross's box at 32 x 32.
    auto box = std::make_unique<juce::DrawableRectangle>();
    box->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 32.0f, 32.0f)));
    box->setFill (juce::FillType (juce::Colours::transparentBlack));

    auto composite = std::make_unique<juce::DrawableComposite>();
    // The release() calls hand the shapes over to the composite, which deletes its children in its
    // own destructor.
    composite->addAndMakeVisible (box.release());
    composite->addAndMakeVisible (path.release());
    composite->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, 32.0f, 32.0f));
    return composite;
}

constexpr int titleHeight = 32;
constexpr int minimumPaneWidth = 250;
} // namespace

SlideInMessageComponent::SlideInMessageComponent()
{
    lblTitle.setFont (juce::Font (18.0f, juce::Font::bold));
    lblTitle.setJustificationType (juce::Justification::centred);
    lblTitle.setEditable (false, false, false);
    addAndMakeVisible (lblTitle);

    pnlIcon.setName ("pnlIcon");
    // This child draws nothing itself. It only reserves the rectangle in which paint() draws the
    // icon, and lets clicks through to the panel.
    pnlIcon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlIcon);

    lblMessage.setFont (juce::Font (15.0f, juce::Font::plain));
    lblMessage.setJustificationType (juce::Justification::topLeft);
    lblMessage.setEditable (false, false, false);
    // A scale of 1.0 forbids squeezing the text horizontally to make it fit, so the label wraps at
    // the natural glyph widths that getHeightForWidth() measures.
    lblMessage.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (lblMessage);

    lblSwitchCaption.setFont (juce::Font (15.0f, juce::Font::plain));
    lblSwitchCaption.setJustificationType (juce::Justification::centredRight);
    lblSwitchCaption.setEditable (false, false, false);
    addAndMakeVisible (lblSwitchCaption);

    tglNoMoreMessages.setButtonText ({});
    tglNoMoreMessages.addListener (this);
    addAndMakeVisible (tglNoMoreMessages);

    btnMore.setName ("btnMore");
    btnMore.addListener (this);
    addAndMakeVisible (btnMore);

    btnClose.setButtonText ({});
    btnClose.setImage (createCrossIcon().release());
    btnClose.addListener (this);
    addAndMakeVisible (btnClose);

    // Setting the size triggers resized(), which gives the children their first bounds. The size
    // is provisional, because showSlideInMessage() replaces it with one measured for the parent.
    setSize (600, 400);
    openMessages().add (this);
}

// Unregistering here covers every way a panel can be deleted. Without it the list and the parent's
// listener list would keep pointers to a dead object.
SlideInMessageComponent::~SlideInMessageComponent()
{
    openMessages().removeFirstMatchingValue (this);
    stopWatchingParent();
}

// The icon is painted by the panel and is not a child component, so a change needs an explicit
// repaint.
void SlideInMessageComponent::setIcon (std::unique_ptr<juce::Drawable> newIcon)
{
    icon = std::move (newIcon);
    repaint();
}

// Visibility is updated only in this setter, and the button starts out visible. A panel without a
// next step therefore still needs a call with an empty function to hide it.
void SlideInMessageComponent::setNextCallback (std::function<void()> callback)
{
    nextCallback = std::move (callback);
    btnMore.setVisible (nextCallback != nullptr);
}

void SlideInMessageComponent::setNoMoreHintsCallback (std::function<void (bool)> callback)
{
    noMoreHintsCallback = std::move (callback);
    tglNoMoreMessages.setVisible (noMoreHintsCallback != nullptr);
    lblSwitchCaption.setVisible (noMoreHintsCallback != nullptr);
}

// Mirrors the layout in resized(): the message label gets the panel height minus 64, so 64 is
// added to the text and the label's borders. With 2 pixels of vertical border and text 36 high the
// result is 2 + 36 + 32 + 32 = 102, which leaves the label 38. The 8 pixels taken off the line
// width make the measured text wrap a little early, and the lower limit of 1 keeps the wrap width
// positive for very narrow panes.
int SlideInMessageComponent::getHeightForWidth (int width) const
{
    const auto borders = lblMessage.getBorderSize();
    const float lineWidth = (float) (width - (borders.getLeftAndRight() + 8));

    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (lblMessage.getFont(), lblMessage.getText(), 0.0f, 0.0f,
                             juce::jmax (1.0f, lineWidth), lblMessage.getJustificationType());
    const auto textHeight = glyphs.getBoundingBox (0, -1, true).getHeight();

    return borders.getTopAndBottom() + (int) textHeight + titleHeight + 32;
}

// The old registration is dropped first, so a repeated call or a new parent never leaves the panel
// listening twice or to the wrong component. The panel must already have been added to its parent,
// otherwise there is nothing to watch.
void SlideInMessageComponent::watchParent()
{
    stopWatchingParent();
    watchedParent = getParentComponent();

    if (watchedParent != nullptr)
        watchedParent->addComponentListener (this);
}

void SlideInMessageComponent::stopWatchingParent()
{
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);

    watchedParent = nullptr;
}

// The animator moves a proxy snapshot, which is why the panel itself can be deleted while the
// slide is still running. Callers must not touch the panel after this call. Without a parent the
// panel is deleted with no animation.
void SlideInMessageComponent::dismiss()
{
    if (auto* parent = getParentComponent())
    {
        auto target = getBounds().withY (parent->getHeight() + 1);
        juce::Desktop::getInstance().getAnimator().animateComponent (this, target, 1.0f, 250, true, 0.0, 1.0);
    }

    delete this;
}

juce::Component* SlideInMessageComponent::findControl (const juce::String& name)
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

// Returns a copy, so closing panels while looping over it does not disturb the loop, but its
// pointers may outlive their panels.
juce::Array<SlideInMessageComponent*> SlideInMessageComponent::getOpenMessages()
{
    return openMessages();
}

void SlideInMessageComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));

    if (icon != nullptr)
        icon->drawWithin (g, pnlIcon.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

// In a panel of 298 x 102 the message covers y 33 to 71 and the bottom row starts at 78. The
// caption spans x 80 to 250 and the switch 257 to 289. The 64 taken off the message height must
// stay in step with getHeightForWidth().
void SlideInMessageComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    lblTitle.setBounds (32, 0, w - 64, titleHeight);
    pnlIcon.setBounds (4, 4, 24, 24);
    lblMessage.setBounds (0, 33, w, h - 64);
    lblSwitchCaption.setBounds (80, h - 24, w - 128, 24);
    tglNoMoreMessages.setBounds (w - 41, h - 20, 32, 16);
    btnMore.setBounds (2, h - 22, 64, 22);
    btnClose.setBounds (w - 26, 4, 24, 24);
}

// At most one callback runs per click, and the close button runs none. The switch passes on its
// state as it is after the click.
void SlideInMessageComponent::buttonClicked (juce::Button* button)
{
    if (button == &tglNoMoreMessages && noMoreHintsCallback)
        noMoreHintsCallback (tglNoMoreMessages.getToggleState());
    else if (button == &btnMore && nextCallback)
        nextCallback();

    // Every button closes the panel; the callbacks above may have closed it already
    // (a "Next" that closes all messages before showing the next one).
    if (openMessages().contains (this))
        dismiss();
}

// A new parent size would invalidate both the wrapped height and the resting position, so the
// panel goes at once without sliding. A mere move of the parent changes neither and is ignored.
// Nothing may follow the deletion, since the object is gone.
void SlideInMessageComponent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == watchedParent.getComponent())
        delete this;
}

// A JUCE parent only detaches its children when it dies, so the panel has to delete itself here or
// it would leak.
void SlideInMessageComponent::componentBeingDeleted (juce::Component& component)
{
    if (&component == watchedParent.getComponent())
        delete this;
}

void showSlideInMessage (juce::Component* parent, const juce::String& title, const juce::String& message,
                         juce::Drawable* icon, std::function<void()> next, std::function<void (bool)> noMoreHints,
                         const juce::String& nextButtonText, const juce::String& switchCaption, bool switchState,
                         int slideInMs)
{
    // Ownership is taken before the early return so that the icon is also freed when there is no
    // parent.
    std::unique_ptr<juce::Drawable> ownedIcon (icon);

    if (parent == nullptr)
        return;

    // Widening must come before the width is read below, and before watchParent(), because a
    // resize of a watched parent deletes the panel.
    if (parent->getWidth() < minimumPaneWidth)
        if (auto* split = dynamic_cast<SplitComponent*> (parent->getParentComponent()))
            split->setSplitPosition (minimumPaneWidth);

    auto* panel = new SlideInMessageComponent();
    panel->lblTitle.setText (title, juce::dontSendNotification);
    panel->lblMessage.setText (message, juce::dontSendNotification);
    panel->setIcon (std::move (ownedIcon));
    panel->btnMore.setButtonText (nextButtonText);
    panel->lblSwitchCaption.setText (switchCaption, juce::dontSendNotification);
    panel->tglNoMoreMessages.setToggleState (switchState, juce::dontSendNotification);
    panel->setNextCallback (std::move (next));
    panel->setNoMoreHintsCallback (std::move (noMoreHints));

    const int w = juce::jmax (0, parent->getWidth() - 2);
    const int h = panel->getHeightForWidth (w);

    // The panel starts just below the visible area. In a parent of 300 x 500 with a panel height
    // of 102, it is 298 wide with a 1-pixel margin on both sides, and travels from y 500 to y 398.
    panel->setBounds (1, parent->getHeight(), w, h);
    parent->addAndMakeVisible (panel);
    panel->watchParent();

    // The real component is animated here, not a proxy. A panel taller than its parent stops at y
    // 0, which keeps its title and close button in view.
    juce::Desktop::getInstance().getAnimator().animateComponent (
        panel, { 1, juce::jmax (0, parent->getHeight() - h), w, h }, 1.0f, slideInMs, false, 0.0, 0.0);
}

void closeSlideInMessages()
{
    // Deleting a panel takes it off the list: work on a snapshot.
    const auto snapshot = openMessages();

    // The list is asked again before each call, since a panel in the snapshot may have been
    // deleted in the meantime.
    for (auto* panel : snapshot)
        if (openMessages().contains (panel))
            panel->dismiss();
}
