/*
 * Shows the settings of one selected widget and writes the user's edits straight back into it.
 * Data comes in through updateFromWidgets, which sets most controls without a notification so that
 * showing a value is not taken for an edit. Edits go out through buttonClicked, comboBoxChanged,
 * valueEntered and changeListenerCallback, which ask single() for the widget at that moment. A
 * colour edit spans two of them: the click records the old colour for undo, then the change
 * callback applies the colours picked. The free functions at the top hold the colour and outline
 * writes that edits and undo share.
 */
#include "inspectors/WidgetInspectorTabGeneral.h"

#include "base/DialogService.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "inspectors/InspectorPageControls.h"
#include "inspectors/WidgetInspectorPanel.h"
#include "ui/DontShowAgain.h"
#include "ui/KVFontProperties.h"
#include "widgets/KVPanelWidget.h"
#include "widgets/LightweightWidgetUndo.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetUndoUsingXmlState.h"

namespace
{
// The id serves both as the combo box item id and as the number a label stores as its text
// position, so cbTextPosition needs no translation in either direction.
struct TextPosition { const char* name; int id; };

// Ids must not be 0, which juce::ComboBox keeps for "nothing selected". The results of
// normaliseTextPosition (12, 20 and 36) have to stay in this table, or the box would have no item
// to show for them.
const TextPosition textPositions[] = {
    { "Centered", 36 },     { "Centered Left", 33 }, { "Centered Right", 34 },
    { "Centered Top", 12 }, { "Centered Bottom", 20 }, { "Top Left", 9 },
    { "Top Right", 10 },    { "Bottom Left", 17 },   { "Bottom Right", 18 },
};

// A label answers with its own text colour, other widgets with the one in their look. This is also
// the value an undo step for the text colour starts from.
juce::Colour textColourOf (const VantorWidget& w)
{
    if (auto* label = dynamic_cast<const VantorLabel*> (&w))
        return juce::Colour (label->getLabelTextColour());
    return juce::Colour (w.look().getTextColour());
}

// For a label the colour is written twice, to the look and to the label itself, because
// textColourOf reads a label's colour from the label. Writing the look alone would leave the
// colour button showing the old value at the next refresh.
void setTextColourOf (VantorWidget& w, juce::Colour c)
{
    w.look().setTextColour (c.getARGB());
    if (auto* label = dynamic_cast<VantorLabel*> (&w))
        label->setLabelTextColour (c.getARGB());
    w.repaint();
}

void setFillColourOf (VantorWidget& w, juce::Colour c)      { w.look().setBackgroundColour (c.getARGB()); w.repaint(); }
void setOutlineColourOf (VantorWidget& w, juce::Colour c)   { w.look().setOutlineColour (c.getARGB()); w.repaint(); }

// A number of the widget's frame, undoable: undo shows the number in its field again.
void setOutlineNumber (VantorWidget& w, KVTouchKeypad::IntLabelWithDialpad& field, int n,
                       int (WidgetAppearance::*get)() const, void (WidgetAppearance::*set) (int))
{
    // The old number has to be read and recorded before the setter below overwrites it. Going from
    // 2 to 5, the step holds 2, and undo puts 2 back into both the field and the widget.
    LightweightWidgetUndo<int>::record (w, (w.look().*get)(), [&field, set] (VantorWidget& target, const int& value)
    {
        // Asks for no notification, since a number brought back by undo is not a new entry.
        field.setValue (value, juce::dontSendNotification);
        (target.look().*set) (value);
        target.repaint();
    });
    (w.look().*set) (n);
    w.repaint();
}
} // namespace

WidgetInspectorTabGeneral::WidgetInspectorTabGeneral (WidgetInspectorPanel& p)
    : panel (p)
{
    setName ("General");

    // Each row gives a component, its x, y, width and height, and a help text. The caption field's
    // width of 427 is what resized() computes for a page 600 wide, so the two should be changed
    // together.
    InspectorPageControls::place (*this, {
        { &toggleCustomizeCaption, 128, 8, 28, 16, "Override the parameter name with a custom caption" },
        { &edtWidgetName, 168, 8, 427, 18, "" },
        { &toggleDisplayRange, 96, 37, 28, 16, "Display or hide the widget value range" },
        { &toggleBackPlate, 112, 67, 28, 16, "" },
        { &cbGroup, 700, 32, 72, 24, "Select group for this widget" },
        { &lblFontSize, 107, 106, 77, 24, "Change the font size" },
        { &lblTextPosition, 230, 106, 96, 24, "Set the text position" },
        { &cbTextPosition, 338, 106, 136, 24, "Set the text position" },
        { &lblGroup, 600, 32, 92, 24, "Select link group for this widget" },
        { &btnPanelFillColor, 115, 148, 96, 32, "Change the fill color" },
        { &btnPanelOutlineColor, 226, 148, 96, 32, "Change the outline color" },
        { &lblOutlineThickness, 338, 162, 77, 24, "Change the outline thickness" },
        { &lblOutlineRoundness, 330, 138, 85, 24, "Change the outline roundness" },
        { &cbCaptionIncludesValue, 289, 37, 28, 16, "Include the value in the default caption" },
        { &tglPadBehaviour, 464, 37, 28, 16, "Enable momentary behaviour on mouse clicks and touch" },
        { &labelUseParameterName, 0, 4, 127, 24, "Override parameter text with custom caption" },
        { &labelDisplayRange, 0, 33, 95, 24, "Display or hide the widget value range" },
        { &labelBackPlate, 0, 63, 111, 24, "Show or hide the back plate of a widget" },
        { &lblPadBehaviour, 344, 33, 119, 24, "Enable momentary behaviour on mouse clicks and touch" },
        { &sliderOutlineRoundness, 418, 140, 56, 20, "Change the outline roundness" },
        { &sliderOutlineThickness, 418, 164, 56, 20, "Change the outline thickness" },
        { &sliderFontSize, 187, 108, 48, 20, "Change the font size" },
        { &labelCaptionIncludesValue, 136, 33, 152, 24, "Include the value in the default caption" },
        { &cbHideTemporaryValueDisplay, 304, 67, 28, 16, "Never dispay the parameter value when widget changes" },
        { &labelHideTemporaryValueDisplay, 152, 63, 149, 24, "Never dispay the parameter value when widget changes" },
        { &btnTextColor, 5, 148, 96, 32, "Change the font color" },
        { &btnChangeFont, 5, 104, 96, 32, "Change the font of the label" },
        { &tglHideWidget, 556, 67, 28, 16, "Hide widget when not in edit mode" },
        { &lbHideWidget, 500, 63, 48, 24, "Hide widget when not in edit mode" },
        { &tglWidgetIgnoresMouse, 556, 37, 28, 16, "Locked widgets cannot be adjusted with the mouse or trackpad" },
        { &lblWidgetIgnoresMouse, 500, 33, 48, 24, "Locked widgets cannot be adjusted with the mouse or trackpad" },
        { &labelRadioGroupValue, 700, 64, 48, 24, "Radio button group number for this widget" },
        { &labelRG, 600, 63, 92, 30, "" },
    }, juce::Justification::centredLeft);

    lblFontSize.setJustificationType (juce::Justification::centred);
    for (auto* l : { &lblGroup, &lblOutlineThickness, &lblOutlineRoundness, &labelRG })
        l->setJustificationType (juce::Justification::centredRight);

    btnPanelFillColor.setButtonText ("Fill Color");
    btnPanelOutlineColor.setButtonText ("Outline Color");
    btnTextColor.setButtonText ("Text Color");
    btnChangeFont.setName ("btnChangeFont");

    // These limits belong to the numbers valueEntered receives. The 0 at the low end of the radio
    // group field has a meaning of its own there: it takes the button out of its group.
    sliderOutlineRoundness.setRange (0, 999, "-1234567890.:");
    sliderOutlineThickness.setRange (1, 99, "-1234567890.:");
    sliderFontSize.setRange (4, 256, "-1234567890.:");
    labelRadioGroupValue.setRange (0, 99, "-1234567890.:");

    // The pointer is captured by value because the loop variable is gone once the loop ends.
    // valueEntered tells the fields apart by address, so one handler serves them all.
    for (auto* value : { &sliderOutlineRoundness, &sliderOutlineThickness, &sliderFontSize, &labelRadioGroupValue })
        value->onValueEntered = [this, value] (juce::String, double v) { valueEntered (*value, v); };

    edtWidgetName.setMultiLine (false);
    edtWidgetName.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    edtWidgetName.setExplicitFocusOrder (1);
    // Typing stays off until updateFromWidgets finds a widget whose caption is overridden, or the
    // customize switch is turned on.
    edtWidgetName.setEnabled (false);
    toggleDisplayRange.setExplicitFocusOrder (4);
    toggleBackPlate.setExplicitFocusOrder (7);
    cbTextPosition.setExplicitFocusOrder (9);
    toggleBackPlate.setToggleState (true, juce::dontSendNotification);

    cbGroup.setEditableText (false);
    cbGroup.setJustificationType (juce::Justification::centred);
    cbGroup.setTextWhenNothingSelected ("None");
    cbGroup.setTextWhenNoChoicesAvailable ("(no choices)");
    cbGroup.addItem ("None", 1);
    // Letters get ids 2 to 27, after "None" with id 1, so A sits at index 1 and Z at index 26.
    // comboBoxChanged relies on "None" being at index 0, and updateFromWidgets finds a group by
    // comparing the item's text.
    for (int i = 0; i < 26; ++i)
        cbGroup.addItem (juce::String::charToString ((juce::juce_wchar) ('A' + i)), i + 2);

    cbTextPosition.setEditableText (false);
    cbTextPosition.setJustificationType (juce::Justification::centredLeft);
    cbTextPosition.setTextWhenNothingSelected ("Centered");
    cbTextPosition.setTextWhenNoChoicesAvailable ("(no choices)");
    for (auto& position : textPositions)
        cbTextPosition.addItem (position.name, position.id);

    linkLabelToToggle (toggleCustomizeCaption, labelUseParameterName);
    linkLabelToToggle (toggleDisplayRange, labelDisplayRange);
    linkLabelToToggle (toggleBackPlate, labelBackPlate);
    linkLabelToToggle (cbCaptionIncludesValue, labelCaptionIncludesValue);
    linkLabelToToggle (tglPadBehaviour, lblPadBehaviour);
    linkLabelToToggle (cbHideTemporaryValueDisplay, labelHideTemporaryValueDisplay);
    linkLabelToToggle (tglHideWidget, lbHideWidget);
    linkLabelToToggle (tglWidgetIgnoresMouse, lblWidgetIgnoresMouse);

    // The list type is spelled out because the switches, colour buttons and text button have
    // different classes, from which a plain braced list could not deduce one pointer type.
    for (juce::Button* b : std::initializer_list<juce::Button*> { &toggleCustomizeCaption, &toggleDisplayRange, &toggleBackPlate,
                                                                  &cbCaptionIncludesValue, &tglPadBehaviour, &cbHideTemporaryValueDisplay,
                                                                  &tglHideWidget, &tglWidgetIgnoresMouse, &btnPanelFillColor,
                                                                  &btnPanelOutlineColor, &btnTextColor, &btnChangeFont })
        b->addListener (this);

    cbGroup.addListener (this);
    cbTextPosition.addListener (this);

    // Colour buttons report in two ways: a click arrives in buttonClicked, and a newly picked
    // colour arrives in changeListenerCallback.
    for (auto* colour : { &btnPanelFillColor, &btnPanelOutlineColor, &btnTextColor })
        colour->addChangeListener (this);

    // Changing the size makes JUCE call resized(), so this comes after the controls have been
    // placed.
    setSize (600, 400);
}

WidgetInspectorTabGeneral::~WidgetInspectorTabGeneral()
{
    // The buttons are members and outlive this body, so they are detached while the page is still
    // a complete listener.
    for (auto* colour : { &btnPanelFillColor, &btnPanelOutlineColor, &btnTextColor })
        colour->removeChangeListener (this);
}

//==============================================================================
int WidgetInspectorTabGeneral::normaliseTextPosition (int stored) noexcept
{
    // Current positions pass through unchanged. The values returned below are all above 3 as well,
    // so normalising a second time changes nothing.
    if (stored > 3)
        return stored;

    // 0 becomes 12 (Centered Top) and 2 becomes 20 (Centered Bottom). 1, 3 and negative values all
    // become 36 (Centered).
    switch (stored)
    {
        case 0:  return 12;
        case 2:  return 20;
        default: return 36;
    }
}

// Together with usesColours this decides which colour buttons appear. A KVPanelWidget gets fill
// and outline but no text colour, a label of style 0 gets all three, and a label of another style
// gets the text colour alone.
bool WidgetInspectorTabGeneral::hasPanelColours (const VantorWidget& w)
{
    return dynamic_cast<const KVPanelWidget*> (&w) != nullptr || (dynamic_cast<const VantorLabel*> (&w) != nullptr && w.getStyle() == 0);
}

bool WidgetInspectorTabGeneral::usesColours (const VantorWidget& w)
{
    return dynamic_cast<const KVPanelWidget*> (&w) == nullptr;
}

// Handlers call this at each event instead of keeping a pointer, and must be ready for null.
VantorWidget* WidgetInspectorTabGeneral::single() const
{
    return panel.getSingleWidget();
}

// Called after edits made here, and by updateFromWidgets when it rewrites an old text position.
void WidgetInspectorTabGeneral::markGigChanged()
{
    InspectorPageControls::markGigChanged (panel.getContext());
}

//==============================================================================
void WidgetInspectorTabGeneral::updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool captionOnly)
{
    // Null is tested first so that isEmpty() is not called through a null pointer.
    if (selection == nullptr || selection->isEmpty())
    {
        // Showing nothing edits nothing: the switch goes off without its click.
        edtWidgetName.setText ({}, false);
        toggleCustomizeCaption.setToggleState (false, juce::dontSendNotification);
        edtWidgetName.setEnabled (false);
        cbCaptionIncludesValue.setEnabled (true);
        toggleBackPlate.setEnabled (false);

        for (auto* t : { &toggleDisplayRange, &cbCaptionIncludesValue, &cbHideTemporaryValueDisplay, &tglHideWidget })
            t->setToggleState (false, juce::dontSendNotification);

        // Id 0 clears the selection, and the box then shows its "None" text without the "None"
        // item being chosen.
        cbGroup.setSelectedId (0, juce::dontSendNotification);

        // The casts give the mixed control types one common pointer type, which the braced list
        // needs.
        for (juce::Component* c : { (juce::Component*) &btnPanelOutlineColor, (juce::Component*) &btnPanelFillColor,
                                    (juce::Component*) &btnTextColor, (juce::Component*) &sliderOutlineThickness,
                                    (juce::Component*) &sliderOutlineRoundness, (juce::Component*) &lblOutlineThickness,
                                    (juce::Component*) &lblOutlineRoundness })
            c->setVisible (false);
        return;
    }

    // With several widgets selected the page keeps what it last showed. The handlers go by
    // single(), not by what is on display.
    if (selection->size() > 1)
        return;

    auto& w = *selection->getFirst();

    // The text is replaced only when it differs, so a refresh caused by the user's own typing
    // leaves the field alone. Unlike the clearing above, this call passes true and lets the
    // field's listeners hear of the change.
    if (edtWidgetName.getText() != w.getCaption())
        edtWidgetName.setText (w.getCaption(), true);

    if (captionOnly)
        return;

    const bool isPanel = dynamic_cast<KVPanelWidget*> (&w) != nullptr;
    auto* button = dynamic_cast<VantorButton*> (&w);
    auto* label = dynamic_cast<VantorLabel*> (&w);

    // These switches are set silently because a notification would reach buttonClicked, which
    // would write the value back and mark the gig as changed merely because a widget was selected.
    cbCaptionIncludesValue.setToggleState (w.look().getCaptionIncludesAttribute(), juce::dontSendNotification);
    cbHideTemporaryValueDisplay.setToggleState (w.look().isTemporaryValueDisplayHidden(), juce::dontSendNotification);
    tglHideWidget.setToggleState (w.look().isHiddenInPresentation(), juce::dontSendNotification);
    tglWidgetIgnoresMouse.setToggleState (w.getIgnoresMouse(), juce::dontSendNotification);
    toggleCustomizeCaption.setToggleState (w.look().isCaptionOverridden(), juce::dontSendNotification);
    // Showing the value applies to the default caption only, so an overridden caption disables
    // this switch. buttonClicked keeps the same rule when the override is toggled.
    cbCaptionIncludesValue.setEnabled (! w.look().isCaptionOverridden());

    // Panels and widgets whose back plate is 7 cannot change this setting, but the switch still
    // shows its present state.
    toggleBackPlate.setEnabled (! isPanel && w.look().getBackPlate() != 7);
    toggleBackPlate.setToggleState (w.look().isBackPlateVisible(), juce::dontSendNotification);

    for (juce::Component* c : { (juce::Component*) &labelRG, (juce::Component*) &labelRadioGroupValue,
                                (juce::Component*) &lblPadBehaviour, (juce::Component*) &tglPadBehaviour })
        c->setVisible (button != nullptr);

    if (button != nullptr)
    {
        tglPadBehaviour.setToggleState (button->isPadLike(), juce::dontSendNotification);
        labelRadioGroupValue.setValue (button->getRadioGroup(), juce::dontSendNotification);
    }

    // Three values are in play: 2 shows as on, 1 as off, and 0 as off with the switch disabled. A
    // click writes only 2 or 1, so it never produces the 0 that would disable the switch.
    toggleDisplayRange.setToggleState (w.look().getDisplayRange() == 2, juce::dontSendNotification);
    toggleDisplayRange.setEnabled (w.look().getDisplayRange() != 0);

    if (w.valueState().getLinkGroup().isNotEmpty())
    {
        for (int i = 0; i < cbGroup.getNumItems(); ++i)
            if (cbGroup.getItemText (i) == w.valueState().getLinkGroup())
            {
                cbGroup.setSelectedItemIndex (i, juce::dontSendNotification);
                break;
            }
    }
    else
    {
        cbGroup.setSelectedId (0, juce::dontSendNotification);
    }

    for (juce::Component* c : { (juce::Component*) &lblFontSize, (juce::Component*) &lblTextPosition,
                                (juce::Component*) &sliderFontSize, (juce::Component*) &cbTextPosition })
        c->setVisible (label != nullptr);

    if (label != nullptr)
    {
        // The cast drops the fraction, so a height of 14.7 is shown as 14. The label's font itself
        // is untouched.
        sliderFontSize.setValue ((int) label->getFontHeight(), juce::dontSendNotification);

        // The old codes 0..3 are written back as the position they stand for.
        const int position = normaliseTextPosition (label->getTextPosition());
        if (position != label->getTextPosition())
        {
            label->setTextPosition (position);
            markGigChanged();
        }

        // This notification arrives later in comboBoxChanged, so the label must already hold the
        // normalised position. A stored 2 was rewritten as 20 above; the callback then compares 20
        // with 20 and returns without counting an edit.
        cbTextPosition.setSelectedId (position, juce::sendNotificationAsync);
    }

    tglWidgetIgnoresMouse.setVisible (w.acceptsControlInput());
    lblWidgetIgnoresMouse.setVisible (w.acceptsControlInput());

    btnTextColor.setVisible (usesColours (w));
    btnChangeFont.setVisible (usesColours (w));
    if (usesColours (w))
    {
        // The button draws from its public colour field, so it needs a repaint after the
        // assignment.
        btnTextColor.colour = textColourOf (w);
        btnTextColor.repaint();
    }

    const bool panelColours = hasPanelColours (w);
    for (juce::Component* c : { (juce::Component*) &btnPanelOutlineColor, (juce::Component*) &btnPanelFillColor,
                                (juce::Component*) &sliderOutlineThickness, (juce::Component*) &sliderOutlineRoundness,
                                (juce::Component*) &lblOutlineThickness, (juce::Component*) &lblOutlineRoundness })
        c->setVisible (panelColours);

    if (panelColours)
    {
        btnPanelOutlineColor.colour = juce::Colour (w.look().getOutlineColour());
        btnPanelFillColor.colour = juce::Colour (w.look().getBackgroundColour());
        btnPanelOutlineColor.repaint();
        btnPanelFillColor.repaint();
        sliderOutlineThickness.setValue (w.look().getOutlineThickness(), juce::dontSendNotification);
        sliderOutlineRoundness.setValue (w.look().getOutlineRoundness(), juce::dontSendNotification);
    }

    toggleCustomizeCaption.setEnabled (! isPanel);
    // The field accepts typing only while the caption is overridden, and not for panels, whose
    // customize switch is disabled as well.
    edtWidgetName.setEnabled (! isPanel && w.look().isCaptionOverridden());
}

//==============================================================================
void WidgetInspectorTabGeneral::buttonClicked (juce::Button* b)
{
    auto* w = single();
    // Read after the click, so for a switch this is the setting the user now wants.
    const bool on = b->getToggleState();

    if (b == &toggleCustomizeCaption)
    {
        edtWidgetName.setEnabled (on);

        if (w != nullptr)
            w->setCaptionOverride (on);

        cbCaptionIncludesValue.setEnabled (! on);
        // Sent synchronously on purpose: it calls this method again for cbCaptionIncludesValue,
        // and that nested call clears the setting in the widget. A silent change would turn off
        // the switch but leave the widget still including the value.
        if (! cbCaptionIncludesValue.isEnabled() && cbCaptionIncludesValue.getToggleState())
            cbCaptionIncludesValue.setToggleState (false, juce::sendNotificationSync);

        // JUCE gives keyboard focus only to a component that is on screen, hence the isShowing()
        // test.
        if (edtWidgetName.isEnabled() && edtWidgetName.isShowing())
        {
            edtWidgetName.selectAll();
            edtWidgetName.grabKeyboardFocus();
        }
        else
        {
            edtWidgetName.setCaretPosition (0);
        }
    }
    else if (w == nullptr)
    {
        // Nothing to change; the click still counts as an edit of the gig.
    }
    else if (b == &toggleDisplayRange)
    {
        w->look().setDisplayRange (on ? 2 : 1);
        w->repaint();
    }
    else if (b == &toggleBackPlate)
    {
        w->look().setBackPlateVisible (on);
        w->repaint();
    }
    else if (b == &cbCaptionIncludesValue)
    {
        // The flag is written first, so that setCaption below, given the widget's present caption
        // again, already runs with the new setting.
        w->look().setCaptionIncludesAttribute (on);
        w->setCaption (w->getCaption(), true, false);
    }
    else if (b == &tglPadBehaviour)
    {
        if (auto* button = dynamic_cast<VantorButton*> (w))
            button->setPadLike (! button->isPadLike());
    }
    else if (b == &cbHideTemporaryValueDisplay)
    {
        w->look().setTemporaryValueDisplayHidden (on);
    }
    else if (b == &tglHideWidget)
    {
        w->setHiddenInPresentation (on);
    }
    else if (b == &tglWidgetIgnoresMouse)
    {
        // The question comes up only when a label is being unlocked. Locking, or unlocking another
        // kind of widget, stops at the earlier conditions and goes straight to setIgnoresMouse.
        if (! on && dynamic_cast<VantorLabel*> (w) != nullptr
            && ! askWithDontShowAgain ("unlockingLabelWidget", "Unlock label widget",
                                       "Unlocking a widget label allows labels to change parameter values. This can cause "
                                       "unexpected behavior. Please refer to the documentation to understand when it makes "
                                       "sense to unlock labels.\n\nOK to unlock this label?"))
        {
            // The click has already turned the switch off, so a refusal turns it back on. It does
            // so silently, as a notification would run this handler again.
            tglWidgetIgnoresMouse.setToggleState (true, juce::dontSendNotification);
        }
        else
        {
            w->setIgnoresMouse (on);
        }
    }
    else if (b == &btnPanelFillColor)
    {
        // Nothing is recoloured here; only the colour from before the picking is stored. If the
        // fill goes from white through red to blue, one undo returns it to white. The callback
        // also resets the button's swatch, so the page and the widget agree afterwards.
        LightweightWidgetUndo<juce::Colour>::record (*w, juce::Colour (w->look().getBackgroundColour()), [this] (VantorWidget& target, const juce::Colour& c)
        {
            btnPanelFillColor.colour = c;
            btnPanelFillColor.repaint();
            setFillColourOf (target, c);
        });
    }
    else if (b == &btnPanelOutlineColor)
    {
        LightweightWidgetUndo<juce::Colour>::record (*w, juce::Colour (w->look().getOutlineColour()), [this] (VantorWidget& target, const juce::Colour& c)
        {
            btnPanelOutlineColor.colour = c;
            btnPanelOutlineColor.repaint();
            setOutlineColourOf (target, c);
        });
    }
    else if (b == &btnChangeFont)
    {
        changeFont (*w);
    }
    else if (b == &btnTextColor)
    {
        // Both ends use the helpers, so for a label the recorded colour is the label's own, and
        // undo restores it in the label and in the look.
        LightweightWidgetUndo<juce::Colour>::record (*w, textColourOf (*w), [this] (VantorWidget& target, const juce::Colour& c)
        {
            btnTextColor.colour = c;
            btnTextColor.repaint();
            setTextColourOf (target, c);
        });
    }

    markGigChanged();
}

void WidgetInspectorTabGeneral::changeFont (VantorWidget& w)
{
    // Shared work for each font the chooser reports. The size field is set silently, with the
    // fraction cut off, so it follows the chosen font without counting as an entry.
    auto applyFont = [this] (VantorWidget& target, const juce::Font& font)
    {
        sliderFontSize.setValue ((int) font.getHeight(), juce::dontSendNotification);
        target.setWidgetFont (font);
        target.repaint();
    };

    // One undo step gives back the font the widget had before the chooser opened; like
    // the inspector's other edits it brings the panels into edit mode with the widget
    // selected, so the performer sees what came back.
    WidgetUndoUsingXmlState::record (w, WidgetUndoUsingXmlState::restoreFont);

    // The callback runs after this method may have returned, when the widget could already be
    // deleted. It therefore keeps the id and looks the widget up again; if none is found, the font
    // is dropped and the gig is not marked.
    const int widgetId = w.id;
    launchFontPropertiesCallOut (w.getWidgetFont(), btnChangeFont, [this, widgetId, applyFont] (const juce::Font& font)
    {
        if (auto* target = VantorWidget::findWidgetById (widgetId))
        {
            applyFont (*target, font);
            markGigChanged();
        }
    }, false, false);
}

void WidgetInspectorTabGeneral::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* w = single();

    // A colour reported while no single widget is selected is ignored.
    if (w == nullptr)
        return;

    // The click that opened the picker recorded the one undo step for all its colours.
    if (source == &btnPanelFillColor)
        setFillColourOf (*w, btnPanelFillColor.colour);
    else if (source == &btnPanelOutlineColor)
        setOutlineColourOf (*w, btnPanelOutlineColor.colour);
    else if (source == &btnTextColor)
        setTextColourOf (*w, btnTextColor.colour);
}

void WidgetInspectorTabGeneral::comboBoxChanged (juce::ComboBox* box)
{
    auto* w = single();

    if (box == &cbGroup && w != nullptr)
    {
        // The index is 0 for "None" and -1 when nothing is selected. Both mean leaving the link
        // group.
        const int index = cbGroup.getSelectedItemIndex();

        if (index <= 0)
        {
            w->valueState().leaveLinkGroup();
        }
        else
        {
            const auto letter = cbGroup.getItemText (index);
            const int result = w->valueState().setLinkGroup (letter);

            // The two codes are refusals with different reasons: -2 for a radio button, -1 for a
            // plugin parameter already present in the group. Other results count as success.
            if (result == -2 || result == -1)
            {
                if (result == -2)
                    DialogService::showMessage (DialogService::Icon::info, "Cannot add this widget to group (" + letter + ")",
                                                "Radio buttons are not allowed to be part of a linked widget group.");
                else
                    DialogService::showMessage (DialogService::Icon::info, "Cannot add this widget to linked widget group (" + letter + ")",
                                                "Group (" + letter + ") already contains a widget that is connected to the same plugin "
                                                "parameter as this widget. To add this widget to the group, please remove or change "
                                                "its current plugin parameter mapping.");
                // The box already shows the refused letter, so the panel is asked to refresh from
                // the selection.
                panel.refreshFromSelection (false);
            }
        }
    }
    else if (box == &cbTextPosition)
    {
        // The box also announces the position a refresh showed: that is no edit.
        auto* label = dynamic_cast<VantorLabel*> (w);
        // getSelectedId() gives 0 when nothing is selected. With no widget the cast above yields
        // null, so the test below covers that case too.
        const int position = juce::jmax (0, cbTextPosition.getSelectedId());

        if (label == nullptr || label->getTextPosition() == position)
            return;

        label->setTextPosition (position);
    }
    else if (box != &cbGroup)
    {
        // Reached for a box that is neither of the two. A change of cbGroup without a widget skips
        // this and still marks the gig, as a click does in buttonClicked.
        return;
    }

    markGigChanged();
}

void WidgetInspectorTabGeneral::valueEntered (juce::Label& source, double v)
{
    auto* w = single();

    if (w == nullptr)
        return;

    // The cast cuts towards zero, so 12.9 is taken as 12.
    const int n = (int) v;

    if (&source == &labelRadioGroupValue)
    {
        auto* button = dynamic_cast<VantorButton*> (w);

        if (button == nullptr)
            return;

        // Zero is the way out of a radio group; numbers from 1 up name a group to join.
        // setRadioGroupIndex answers -1 when it refuses, and the panel is then refreshed because
        // the field still holds the refused number.
        if (n <= 0)
        {
            button->leaveRadioGroup();
        }
        else if (button->setRadioGroupIndex (n) == -1)
        {
            DialogService::showMessage (DialogService::Icon::info, "Cannot add this button to radio group " + juce::String (n),
                                        "Radio buttons are not allowed to be part of a linked widget group.");
            panel.refreshFromSelection (false);
        }
    }
    else if (&source == &sliderFontSize)
    {
        // The size comes from the field's text, not from n. getIntValue() reads the leading whole
        // number, so "12.5" gives 12.
        if (auto* label = dynamic_cast<VantorLabel*> (w))
            label->setFontSize (sliderFontSize.getText().getIntValue());
    }
    else if (&source == &sliderOutlineThickness)
    {
        // The getter supplies the old number for undo and the setter serves both the edit and the
        // undo, so the two pointers must name the same property.
        setOutlineNumber (*w, sliderOutlineThickness, n, &WidgetAppearance::getOutlineThickness, &WidgetAppearance::setOutlineThickness);
    }
    else if (&source == &sliderOutlineRoundness)
    {
        setOutlineNumber (*w, sliderOutlineRoundness, n, &WidgetAppearance::getOutlineRoundness, &WidgetAppearance::setOutlineRoundness);
    }
}

//==============================================================================
void WidgetInspectorTabGeneral::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    // A one pixel line at y 92 separates the switches, the lowest of which end at 83, from the
    // font row that starts at 104.
    g.fillRect (0, 92, getWidth(), 1);
}

void WidgetInspectorTabGeneral::resized()
{
    // Only the caption field stretches with the page. It starts at 168 and leaves 5 pixels free on
    // the right, since 173 is 168 + 5.
    edtWidgetName.setBounds (168, 8, getWidth() - 173, 18);
}
