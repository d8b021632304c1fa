/*
 * Builds the tempo, transpose, time signature and Link controls and passes what the user clicks or
 * types to the gig engine. Input runs one way: the button, label and dial-pad callbacks look the
 * gig up, check or step the value and call the engine; announcements on the bus then run the
 * refresh methods, which write the labels without notification so that nothing loops back. Opening
 * and closing is a matter of geometry: toggleExpanded shifts the children by the row's height and
 * resizes the panel, and the row's y tells the two states apart. Keyboard focus is brought back to
 * the panel while it is open, because losing it is what closes the drop-down.
 */
#include "mainwindow/MainInfoPanel.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "script/vm/TapTempoDetector.h"
#include "ui/DrawingHelpers.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr int miniViewHeight = MainInfoPanel::collapsedHeight;
// Shared by the dial pad's limits and the check of typed text; the plus and minus buttons do not
// use them and leave the limit to the engine, so plus at 640 sends 641.
constexpr double minimumTempo = 20.0, maximumTempo = 640.0;
const juce::Colour dimText (0x80ffffff);

void styleLabel (juce::Label& label, float fontHeight, juce::Justification justification, bool editable)
{
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (justification);
    // Single and double click both open the editor; the last false means that leaving the editor
    // keeps the typed text instead of discarding it.
    label.setEditable (editable, editable, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void styleConnectedButton (juce::TextButton& button, const juce::String& text, int connectedEdges)
{
    button.setButtonText (text);
    button.setConnectedEdges (connectedEdges);
}
} // namespace

//==============================================================================
MainInfoPanel::MainInfoPanel (EngineContext& engineContext, KorvaneNotificationSystem* b)
    : context (engineContext), bus (b)
{
    setName ("MainInfoPanel");

    // The row.
    pnlMiniView.setName ("pnlMiniView");
    // Clicks pass through to the panel, whose mouseDown opens the drop-down; the static labels of
    // the row do the same. This component also serves as the marker: its y says whether the panel
    // is open, and its size is the collapsed size.
    pnlMiniView.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlMiniView);
    pnlMiniView.setBounds (0, 0, 320, 40);

    styleLabel (mlblBPM, 15.0f, juce::Justification::centredRight, false);
    mlblBPM.setTooltip ("Click or drag to change the tempo");
    mlblBPM.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    mlblBPM.setRange (minimumTempo, maximumTempo, "-1234567890.:");
    addAndMakeVisible (mlblBPM);
    mlblBPM.setBounds (4, 8, 48, 24);

    styleLabel (mlblBMPStatic, 12.0f, juce::Justification::centredLeft, false);
    mlblBMPStatic.setColour (juce::Label::textColourId, dimText);
    mlblBMPStatic.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (mlblBMPStatic);
    mlblBMPStatic.setBounds (48, 8, 32, 24);

    styleLabel (mlblTimeSignature, 15.0f, juce::Justification::centred, false);
    mlblTimeSignature.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (mlblTimeSignature);
    mlblTimeSignature.setBounds (80, 8, 48, 24);

    styleLabel (mlblTranspose, 15.0f, juce::Justification::centredLeft, false);
    mlblTranspose.setTooltip ("Click or drag to change the global transpose");
    mlblTranspose.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    mlblTranspose.setRange (-48.0, 48.0, "-1234567890.:");
    addAndMakeVisible (mlblTranspose);
    mlblTranspose.setBounds (188, 8, 40, 24);

    btnLink.setButtonText ("LINK");
    btnLink.setTooltip ("Enable/Disable Ableton Link");
    btnLink.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff4f4f4f));
    btnLink.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff009a08));
    btnLink.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    addAndMakeVisible (btnLink);
    btnLink.setBounds (228, 10, 58, 20);

    styleConnectedButton (btnExpand, {}, juce::Button::ConnectedOnLeft);
    // Half transparent, because the triangle is drawn by the panel's paint() and children are
    // painted over their parent.
    btnExpand.setColour (juce::TextButton::buttonColourId, juce::Colour (0x80000000));
    btnExpand.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2e3a40));
    btnExpand.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
    addAndMakeVisible (btnExpand);
    btnExpand.setBounds (296, 0, 24, 40);

    // The drop-down.
    btnTap.setButtonText ("Tap");
    btnTap.setTooltip ("Click here (once per beat) to set the tempo");
    addAndMakeVisible (btnTap);
    btnTap.setBounds (24, 56, 112, 40);

    struct Text { juce::Label& label; float font; bool editable; const char* tooltip; juce::Rectangle<int> bounds; };
    const Text texts[] = {
        { lblBPM,              48.0f, true,  nullptr,                              { 8, 100, 144, 56 } },
        { lblBPMCaption,       15.0f, false, nullptr,                              { 24, 192, 112, 24 } },
        { lblTranspose,        48.0f, true,  "Global transpose amount",            { 24, 244, 112, 56 } },
        { lblTransposeCaption, 15.0f, false, nullptr,                              { 24, 336, 112, 24 } },
        { lblNumerator,        48.0f, true,  "Click to change the time signature", { 208, 100, 112, 56 } },
        { lblSlash,            48.0f, false, "Click to change the time signature", { 320, 100, 32, 56 } },
        { lblDenominator,      48.0f, true,  "Click to change the time signature", { 352, 100, 112, 56 } },
        { lblSignatureCaption, 15.0f, false, nullptr,                              { 208, 192, 256, 24 } },
        { lblLinkCaption,      15.0f, false, nullptr,                              { 256, 336, 120, 24 } },
    };

    for (auto& t : texts)
    {
        styleLabel (t.label, t.font, juce::Justification::centred, t.editable);
        if (t.tooltip != nullptr)
            t.label.setTooltip (t.tooltip);
        addAndMakeVisible (t.label);
        t.label.setBounds (t.bounds);
    }

    // Minus buttons join their plus buttons on the right.
    struct Step { juce::TextButton& button; bool plus; int x, y; };
    // Each button is 56 wide, so a pair touches when plus starts 56 to the right of minus: 24 + 56
    // = 80, 208 + 56 = 264.
    const Step steps[] = {
        { btnBPMMinus, false, 24, 160 },        { btnBPMPlus, true, 80, 160 },
        { btnTransposeMinus, false, 24, 304 },  { btnTransposePlus, true, 80, 304 },
        { btnNumeratorMinus, false, 208, 160 }, { btnNumeratorPlus, true, 264, 160 },
        { btnDenominatorMinus, false, 352, 160 }, { btnDenominatorPlus, true, 408, 160 },
    };

    for (auto& step : steps)
    {
        styleConnectedButton (step.button, step.plus ? "+" : "-", step.plus ? juce::Button::ConnectedOnLeft : juce::Button::ConnectedOnRight);
        addAndMakeVisible (step.button);
        step.button.setBounds (step.x, step.y, 56, 32);
    }

    tglLink.setButtonText ({});
    tglLink.setTooltip ("Ableton link on/off");
    addAndMakeVisible (tglLink);
    tglLink.setBounds (280, 304, 72, 32);

    btnCollapse.setButtonText ("X");
    btnCollapse.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00a45c94));
    addAndMakeVisible (btnCollapse);
    btnCollapse.setBounds (424, 56, 32, 32);

    // Created last: it lies above the others.
    styleLabel (mlblTransposeStatic, 12.0f, juce::Justification::centredRight, false);
    mlblTransposeStatic.setTooltip ("Global transpose amount");
    mlblTransposeStatic.setColour (juce::Label::textColourId, dimText);
    mlblTransposeStatic.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (mlblTransposeStatic);
    mlblTransposeStatic.setBounds (122, 8, 68, 24);

    for (juce::Button* b : { (juce::Button*) &btnLink, (juce::Button*) &btnExpand, (juce::Button*) &btnTap,
                             (juce::Button*) &btnBPMMinus, (juce::Button*) &btnBPMPlus, (juce::Button*) &btnTransposeMinus,
                             (juce::Button*) &btnTransposePlus, (juce::Button*) &btnNumeratorMinus,
                             (juce::Button*) &btnNumeratorPlus, (juce::Button*) &btnDenominatorMinus,
                             (juce::Button*) &btnDenominatorPlus, (juce::Button*) &tglLink, (juce::Button*) &btnCollapse })
        b->addListener (this);

    for (auto* label : { &lblBPM, &lblTranspose, &lblNumerator, &lblDenominator })
    {
        label->addListener (this);
        label->focusParentAfterEdit = true;
    }

    mlblBPM.onValueEntered = [this] (juce::String, double value)
    {
        if (auto* g = context.findGig())
            g->setTempo ((float) value, false);
    };

    mlblTranspose.onValueEntered = [this] (juce::String, double value)
    {
        setGlobalTranspose ((int) value);
    };

    // The triangle points down, its tip at x 308, the middle of btnExpand (296 + 24 / 2). It stays
    // in panel coordinates and does not move with the children.
    expandTriangle.startNewSubPath (308.0f, 26.0f);
    expandTriangle.lineTo (314.0f, 16.0f);
    expandTriangle.lineTo (302.0f, 16.0f);
    expandTriangle.closeSubPath();

    setSize (480, 400);

    if (bus != nullptr)
    {
        bus->subscribe (NotificationNames::timePropertiesChanged, this, [this] { refreshTimeProperties(); });
        bus->subscribe (NotificationNames::globalTransposeChanged, this, [this] { refreshTranspose(); });
    }

    setWantsKeyboardFocus (true);
    // The panel listens to its own keys, and JUCE offers a key the focused child leaves unused to
    // its parents, so Escape also works with the focus on one of the buttons.
    addKeyListener (this);
}

MainInfoPanel::~MainInfoPanel()
{
    if (bus != nullptr)
        bus->unsubscribeAll (this);
    removeKeyListener (this);
}

juce::Component* MainInfoPanel::findControl (const juce::String& name) const
{
    // The first match in child order wins. Four captions share the name "mlbl2", so that name
    // finds the BPM caption, which was added first.
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

//==============================================================================
void MainInfoPanel::refreshTimeProperties()
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    const auto tempo = juce::String ((float) g->getCurrentTempo(), 1);
    lblBPM.setText (tempo, juce::dontSendNotification);
    mlblBPM.setText (tempo, juce::dontSendNotification);

    const int numerator = g->getCurrentTimeSigNumerator(), denominator = g->getCurrentTimeSigDenominator();
    mlblTimeSignature.setText (juce::String (numerator) + "/" + juce::String (denominator), juce::dontSendNotification);
    lblNumerator.setText (juce::String (numerator), juce::dontSendNotification);
    lblDenominator.setText (juce::String (denominator), juce::dontSendNotification);

    const bool linkOn = g->isLinkEnabled();
    const auto peers = g->playHead.getLinkPeerCount();
    tglLink.setToggleState (linkOn, juce::dontSendNotification);
    btnLink.setToggleState (linkOn, juce::dontSendNotification);
    // The peer count appears only while Link is on and there are peers: two give "LINK [2]", none
    // give "LINK".
    btnLink.setButtonText (linkOn && peers != 0 ? "LINK [" + juce::String ((juce::int64) peers) + "]" : juce::String ("LINK"));
}

void MainInfoPanel::refreshTranspose()
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    const int value = g->globalTranspose.load();
    const auto text = (value > 0 ? "+" : "") + juce::String (value);
    mlblTranspose.setText (text, juce::dontSendNotification);
    lblTranspose.setText (text, juce::dontSendNotification);
}

void MainInfoPanel::setGlobalTranspose (int value)
{
    auto* g = context.findGig();
    if (g == nullptr || value == g->globalTranspose.load())
        return;

    // The engine refuses an effective transpose out of range with its own message.
    g->globalTranspose = value;
    g->updateTranspose();
}

//==============================================================================
void MainInfoPanel::buttonClicked (juce::Button* button)
{
    auto* g = context.findGig();

    // Handled ahead of the null check, so the drop-down opens and closes even without a gig.
    if (button == &btnExpand || button == &btnCollapse)
    {
        toggleExpanded();
        return;
    }

    if (g == nullptr)
        return;

    if (button == &btnTap)
    {
        tapTempo();
    }
    else if (button == &btnBPMMinus || button == &btnBPMPlus)
    {
        // The tempo is rounded before the step, so the result is a whole number: 120.4 goes to 121
        // with plus and to 119 with minus.
        const int tempo = juce::roundToInt ((float) g->getCurrentTempo());
        g->setTempo ((float) (tempo + (button == &btnBPMPlus ? 1 : -1)), false);
    }
    else if (button == &btnTransposeMinus || button == &btnTransposePlus)
    {
        setGlobalTranspose (g->globalTranspose.load() + (button == &btnTransposePlus ? 1 : -1));
    }
    else if (button == &btnNumeratorMinus || button == &btnNumeratorPlus)
    {
        g->setTimeSignatureNumerator (g->getCurrentTimeSigNumerator() + (button == &btnNumeratorPlus ? 1 : -1), false);
    }
    else if (button == &btnDenominatorMinus || button == &btnDenominatorPlus)
    {
        stepDenominator (button == &btnDenominatorPlus ? 1 : -1);
    }
    else if (button == &tglLink)
    {
        g->setLinkEnabled (tglLink.getToggleState());
    }
    else if (button == &btnLink)
    {
        // This button is not set to toggle on a click, so its state is flipped by hand first and
        // the new state is then sent.
        btnLink.setToggleState (! btnLink.getToggleState(), juce::dontSendNotification);
        g->setLinkEnabled (btnLink.getToggleState());
    }
}

// Moves one place along allowedDenominators and stops at the ends: from 4 (index 2) plus sends 8,
// and from 16 plus sends 16 again. The gig is used without a test here, so call this only after
// one, as buttonClicked does.
void MainInfoPanel::stepDenominator (int direction)
{
    auto* g = context.findGig();
    constexpr int count = (int) std::size (allowedDenominators);
    const int current = g->getCurrentTimeSigDenominator();

    int index = -1;
    for (int i = 0; i < count; ++i)
        if (allowedDenominators[i] == current)
            index = i;

    if (direction < 0 && index > 0)
        --index;
    else if (direction > 0 && index >= 0 && index < count - 1)
        ++index;

    // 0, which the engine ignores, when the current one is not in the list.
    g->setTimeSignatureDenominator (index >= 0 ? allowedDenominators[index] : 0, false);
}

//==============================================================================
void MainInfoPanel::labelTextChanged (juce::Label* label)
{
    if (label == &lblBPM || label == &lblNumerator || label == &lblDenominator)
    {
        if (label == &lblBPM)
            typedTempo();
        else if (label == &lblNumerator)
            typedNumerator();
        else
            typedDenominator();

        // What the engine took (a typed "-100" reads 100 and changes nothing there).
        refreshTimeProperties();
    }
    else if (label == &lblTranspose)
    {
        typedTranspose (lblTranspose.getText());
    }

    // The closing editor gives up the focus; the panel takes it back so that the next loss reaches
    // focusLost and can close the drop-down. JUCE expects a component to be showing when it grabs
    // the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void MainInfoPanel::typedTempo()
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    // Only digits and the point count: "-100" reads 100.
    const double value = lblBPM.getText().retainCharacters ("1234567890.").getDoubleValue();

    // Empty text reads 0 and so fails the range test, which puts the engine's tempo back; 19.9 and
    // 641 end the same way, while 20 and 640 pass.
    if (value >= minimumTempo && value <= maximumTempo)
        g->setTempo ((float) value, false);
    else
        lblBPM.setText (juce::String ((float) g->getCurrentTempo(), 1), juce::dontSendNotification);
}

void MainInfoPanel::typedNumerator()
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    const int typed = lblNumerator.getText().getIntValue();
    // A number outside 1..32, or text without one, is replaced by the current numerator, so typing
    // 33 in 4/4 writes 4 back and sends 4.
    const int numerator = typed >= 1 && typed <= 32 ? typed : g->getCurrentTimeSigNumerator();
    lblNumerator.setText (juce::String (numerator), juce::dontSendNotification);
    g->setTimeSignatureNumerator (numerator, false);
}

void MainInfoPanel::typedDenominator()
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    const int typed = lblDenominator.getText().getIntValue();

    if (std::find (std::begin (allowedDenominators), std::end (allowedDenominators), typed) != std::end (allowedDenominators))
        g->setTimeSignatureDenominator (typed, false);
    else
        lblDenominator.setText (juce::String (g->getCurrentTimeSigDenominator()), juce::dontSendNotification);
}

void MainInfoPanel::typedTranspose (const juce::String& text)
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    const int typed = text.getIntValue();

    // This range covers the global transpose alone; the engine still judges the effective one, so
    // a value can pass here and be refused there.
    if (typed >= -48 && typed <= 48)
        setGlobalTranspose (typed);
    else
        lblTranspose.setText (juce::String (g->globalTranspose.load()), juce::dontSendNotification);
}

void MainInfoPanel::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // One filter serves all four editable labels, so it admits signs that only the transpose
    // needs; six characters are enough for the highest tempo, "640.0".
    editor.setInputRestrictions (6, "1234567890.-+");
}

//==============================================================================
void MainInfoPanel::toggleExpanded()
{
    // Opening moves the row from y 0 to -40 and, say, the Tap button from 56 to 16, which fits the
    // 400-high design into 360. Closing adds the same 40 back, so the two moves must stay equal or
    // the children drift with every use.
    if (pnlMiniView.getY() >= 0)
    {
        for (auto* child : getChildren())
            child->setTopLeftPosition (child->getX(), child->getY() - miniViewHeight);

        setBounds (getX(), getY(), expandedWidth, expandedHeight);
        // Brought above its siblings, as the larger bounds may cover them. toFront (false) does
        // not take the focus, so it is grabbed separately; without it focusLost would not be
        // called and a click elsewhere would leave the panel open.
        toFront (false);
        if (isShowing())
            grabKeyboardFocus();
    }
    else
    {
        for (auto* child : getChildren())
            child->setTopLeftPosition (child->getX(), child->getY() + miniViewHeight);

        setSize (pnlMiniView.getWidth(), pnlMiniView.getHeight());
    }

    repaint();
}

void MainInfoPanel::mouseDown (const juce::MouseEvent&)
{
    // The height test keeps a click on the open drop-down's background from closing it.
    if (getHeight() < expandedHeight)
        toggleExpanded();
}

bool MainInfoPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // With the panel collapsed, or with a modifier held, the key is not consumed and goes on to
    // other handlers.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        && getHeight() > collapsedHeight)
    {
        toggleExpanded();
        return true;
    }

    return false;
}

// JUCE calls this when the panel itself loses the focus, not when one of its children does. Where
// the focus went decides: a child keeps the panel open; a direct focus call to another component
// of the same window is undone a moment later; a mouse click or Tab to another component, another
// window, or no focused component at all collapses it.
void MainInfoPanel::focusLost (FocusChangeType cause)
{
    if (getHeight() < expandedHeight)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && isParentOf (focused))
    {
        // A label opening its editor keeps the panel open; anything else hands the focus back.
        const bool labelEditing = dynamic_cast<juce::Label*> (focused) != nullptr
                                  || focused->findParentComponentOfClass<juce::Label>() != nullptr;
        if (! labelEditing)
            grabKeyboardFocus();
        return;
    }

    // The click that opened the panel also activated the window, which then gives the
    // focus back to whatever had it before: that is no reason to close. The panel
    // takes the focus again once that is over.
    if (cause == focusChangedDirectly && focused != nullptr && focused->getTopLevelComponent() == getTopLevelComponent())
    {
        // The call runs after the focus change has finished, when the panel may already be deleted
        // or collapsed; the safe pointer and the tests inside cover both.
        juce::Component::SafePointer<MainInfoPanel> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr && self->isExpanded() && self->isShowing())
                self->grabKeyboardFocus();
        });
        return;
    }

    toggleExpanded();
}

void MainInfoPanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();

    drawRoundedBoxWithShadow (g, 1, 1, W - 2, H - 2, 2);
    // White at 12 of 255 when open and 38 of 255 on the row. The cast selects the 0..255 overload
    // of withAlpha; a plain int would be ambiguous with the float one.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (H == expandedHeight ? 0x0c : 0x26)));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (W - 2), (float) (H - 2), 2.0f);

    // Drawn on the row only. The divider and triangle are not children, so they would not move out
    // of view with the row when the panel opens.
    if (H < expandedHeight)
    {
        g.setColour (juce::Colour (0xff000000));
        g.fillRect (293, 2, 2, 36);
        g.setColour (juce::Colour (0x64f7f7f7));
        g.fillPath (expandTriangle);
    }
}
