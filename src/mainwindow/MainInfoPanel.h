#pragma once

#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVEditableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class KorvaneNotificationSystem;

/**
    The tempo area of the main panel's top bar. Collapsed (320 x 40) it is one row: the
    tempo and the global transpose as dial-pad labels, the time signature and a "LINK"
    button. A click on the row expands it in place (480 x 360) into large editable
    values with plus and minus buttons for tempo, transpose, numerator and denominator,
    a "Tap" button and a Link switch; "X", Escape or the focus leaving the panel
    collapse it again.

    Every change goes to the gig engine, which checks it (tempo 20..640, numerator up
    to 32, denominators 1, 2, 4, 8, 16, effective transpose -48..48); the panel keeps
    no copy of its own and shows the engine's values when the engine announces them
    ("MSG_TIME_PROPERTIES_CHANGED", "MSG_GLOBAL_TRANSPOSE_CHANGED"). A typed value out
    of range is not applied and the label shows the engine's value again.

    The children are laid out in a 480 x 400 design space: the row at y 0..40, the
    drop-down at y 56..360. Expanding moves every child up by the row's height, so the
    row lies above the panel's top edge and is clipped.

    Threads: message thread.
*/
class MainInfoPanel : public juce::Component,
                      private juce::KeyListener,
                      private juce::Button::Listener,
                      private juce::Label::Listener
{
public:
    /** Subscribes to the bus when there is one. */
    MainInfoPanel (EngineContext& context, KorvaneNotificationSystem* bus);
    ~MainInfoPanel() override;

    /** Shows the engine's tempo, time signature and Link state. */
    void refreshTimeProperties();

    /** Shows the engine's global transpose ("+3", "0", "-2"). */
    void refreshTranspose();

    /** Expands the row into the drop-down, or collapses it. */
    void toggleExpanded();
    bool isExpanded() const noexcept   { return pnlMiniView.getY() < 0; }

    /** Finds a child by its component name (tests, screenshots). */
    juce::Component* findControl (const juce::String& name) const;

    static constexpr int collapsedWidth = 320, collapsedHeight = 40;
    static constexpr int expandedWidth = 480, expandedHeight = 360;

    /** The time-signature denominators the engine takes, in order. */
    static constexpr int allowedDenominators[] = { 1, 2, 4, 8, 16 };

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void focusLost (FocusChangeType) override;

    /** Escape (without Shift, Ctrl or Alt) folds the drop-down back and is consumed. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

private:
    EngineContext& context;

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    void typedTempo();
    void typedNumerator();
    void typedDenominator();
    void typedTranspose (const juce::String& text);
    void setGlobalTranspose (int value);
    void stepDenominator (int direction);

    KorvaneNotificationSystem* bus = nullptr;

    // The row.
    juce::Component pnlMiniView;
    KVTouchKeypad::DblLabelWithDialpad mlblBPM { "mlblBPM", "120.0" };
    juce::Label mlblBMPStatic { "mlblBMPStatic", "BPM" };
    juce::Label mlblTimeSignature { "mlblTimeSignature", "4/4" };
    juce::Label mlblTransposeStatic { "mlblTransposeStatic", "TRANSPOSE" };
    KVTouchKeypad::IntLabelWithDialpad mlblTranspose { "mlblTranspose", "0" };
    juce::TextButton btnLink { "btnLink" };
    juce::TextButton btnExpand { "btnExpand" };

    // The drop-down.
    juce::TextButton btnTap { "btnTap" };
    KVEditableLabel lblBPM { "lblBPM", "120.0" };
    juce::TextButton btnBPMMinus { "btnBPMMinus" }, btnBPMPlus { "btnBPMPlus" };
    juce::Label lblBPMCaption { "mlbl2", "BPM" };
    KVEditableLabel lblTranspose { "lblTranspose", "0" };
    juce::TextButton btnTransposeMinus { "btnTransposeMinus" }, btnTransposePlus { "btnTransposePlus" };
    juce::Label lblTransposeCaption { "mlbl2", "TRANSPOSE" };
    KVEditableLabel lblNumerator { "lblNumerator", "4" };
    juce::TextButton btnNumeratorMinus { "btnNumeratorMinus" }, btnNumeratorPlus { "btnNumeratorPlus" };
    juce::Label lblSlash { "lblSlash", "/" };
    KVEditableLabel lblDenominator { "lblDenominator", "4" };
    juce::TextButton btnDenominatorMinus { "btnDenominatorMinus" }, btnDenominatorPlus { "btnDenominatorPlus" };
    juce::Label lblSignatureCaption { "mlbl2", "TIME SIGNATURE" };
    KVToggleSwitch tglLink { "tglLink" };
    juce::Label lblLinkCaption { "mlbl2", "ABLETON LINK" };
    juce::TextButton btnCollapse { "btnCollapse" };

    juce::Path expandTriangle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainInfoPanel)
};
