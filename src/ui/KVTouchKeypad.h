#pragma once

#include "ui/KVButton.h"

#include <map>

/**
    The one on-screen editor that every dial-pad value label opens when it is clicked,
    shown in a call-out box that points at the label.

    Two layouts, chosen each time it opens by the option "UseDialpadEditor":
    - compact (off): a 16-pixel text field between a decrement and an increment key, as
      wide as the label plus 100 pixels and 18 pixels high;
    - full (on): a 280 x 260 keypad with digit keys, sign, point or colon, the MIDI
      suffix, backspace, the arrow keys, Enter and a 48-pixel text field.

    The keypad only edits text: validating, applying and stepping belong to the label
    that opened it (applyKeypadEntry, stepValue, textAtOpening). Enter (or Return) with a
    text that differs from textAtOpening applies it, keeps the keypad open and selects
    the text; Enter again with the same text closes it. Escape closes it without
    applying. A refused entry turns the field's focused outline red.

    There is one keypad in the process (getSharedKeypad): it is created the first time a
    label opens it and deleted when the last dial-pad label is destroyed. A label that
    is destroyed while the keypad is open for it detaches itself and closes the box, so
    no key, callback or layout reaches it afterwards.

    Threads: message thread.
*/
class KVTouchKeypad : public juce::Component,
                      public juce::KeyListener,
                      public juce::Button::Listener
{
public:
    class LabelWithDialpad;
    class IntLabelWithDialpad;
    class NoteLabelWithDialpad;
    class DblLabelWithDialpad;
    class StringLabelWithDialpad;
    class DblMidiLabelWithDialpad;
    class IPAddressLabelWithDialpad;
    class BarBeatLabelWithDialpad;
    class HourMinuteSecondWithDialpad;

    KVTouchKeypad();
    ~KVTouchKeypad() override;

    /** The shared keypad, created when it does not exist yet. */
    static KVTouchKeypad& getSharedKeypad();

    /** The shared keypad, or null when none exists. */
    static KVTouchKeypad* getSharedKeypadIfExists() noexcept     { return sharedKeypad; }

    /** The number of live dial-pad labels. */
    static int getLabelCount() noexcept                          { return labelCount; }

    /** True when the shared keypad exists, is showing on screen and edits this label. */
    static bool isTouchKeypadShowingFor (const juce::Label* label);

    /** Sets the keys' visibility and applies the full or the compact layout according
        to "UseDialpadEditor". */
    void updateLayout();

    /** The field's focused outline: normal when valid, red (0xffff0000) when not. */
    void setEntryValid (bool valid);

    /** Lowers the field's font height by whole pixels until the sample fits its width
        less 6 pixels, and gives the field that font. */
    void fitFieldFontTo (const juce::String& sample);

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override    { return false; }

    /** Applies the field's text to the current label; keeps the keypad open with the text
        selected when it differs from textAtOpening, else closes the box. */
    void confirm (juce::CallOutBox* box, bool selectLater);

    juce::TextEditor& getTextField() noexcept                { return *textField; }
    LabelWithDialpad* getCurrentLabel() const noexcept       { return currentLabel; }
    juce::CallOutBox* getCallOutBox() const noexcept         { return callOutBox.getComponent(); }

    /** A key by its component name ("btnM", "btnReturn" ...) or its digit ("0" .. "9"). */
    KVButton* findKey (const juce::String& name) const;

    /** The field's focused-outline colour while the entry is valid. */
    juce::Colour getNormalOutlineColour() const noexcept     { return normalOutlineColour; }

    static constexpr int fullWidth = 280, fullHeight = 260, arrowKeyWidth = 24;

    // The keys, in creation order.
    std::array<KVButton*, 10> digitKeys {};
    KVButton* btnM = nullptr;
    KVButton* btnPoint = nullptr;
    KVButton* btnBackspace = nullptr;
    KVButton* btnDecrement = nullptr;
    KVButton* btnIncrement = nullptr;
    KVButton* btnReturn = nullptr;
    KVButton* btnMinus = nullptr;
    KVButton* btnColon = nullptr;

private:
    KVButton* addKey (const juce::String& name, std::unique_ptr<juce::Drawable> icon, int x, int y,
                      juce::Colour colour, const juce::String& tooltip, int sizeReduction);
    void applyFullLayout();
    void applyCompactLayout();
    void resetFieldFont (float height);
    void dismissBox();

    juce::OwnedArray<KVButton> keys;
    std::unique_ptr<juce::TextEditor> textField;
    LabelWithDialpad* currentLabel = nullptr;
    juce::Component::SafePointer<juce::CallOutBox> callOutBox;
    juce::Colour normalOutlineColour;
    std::map<juce::Component*, juce::Rectangle<int>> fullLayoutBounds;

    static KVTouchKeypad* sharedKeypad;
    static int labelCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTouchKeypad)
};
