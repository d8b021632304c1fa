#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MIDIControlListener;
class MIDIControlListenerCallback;

/**
    The MIDI assignments of a run of the global actions of the MIDI control listener,
    as the Global MIDI Mappings page (kinds 0..9) and the Setlist Control page (kinds
    10..38) show them: a row of buttons ("Learn MIDI for selected item", "Edit",
    "Clear selected", "Clear all") over a list with one row per action: its name, its
    assignment (or the page's unassigned text) and a MOMENTARY pill.

    Learning, editing and clearing go through the MIDI control listener, which owns the
    assignments and the learn slot; the Learn button mirrors its learning flag. One MIDI
    event never drives two global actions: a learned or typed event that another global
    action holds leaves the action unassigned and shows the "Duplicate MIDI assignment"
    box. Every "MSG_GLOBAL_MIDI_CALLBACK_CHANGED" saves the selected row's action; the
    destructor ends a learn still running (quietly) and saves all 39 actions, so that
    the next MIDI event never reassigns an action of a page that is gone.

    Without a listener (a window built without the application) the list shows the
    action names unassigned and the buttons do nothing.

    Threads: message thread.
*/
class GlobalActionAssignments : public juce::Component,
                                public juce::Button::Listener
{
public:
    /** The actions of kinds firstKind .. firstKind + numRows - 1; unassignedText gives a
        row's text while its action has no event. */
    GlobalActionAssignments (MIDIControlListener* listener, int firstKind, int numRows,
                             const juce::String& listName, std::function<juce::String (int row)> unassignedText);
    ~GlobalActionAssignments() override;

    /** Starts learning the action of the kind when no learn runs, else ends the learn
        (the duplicate box when the caught event is refused); with Shift held the
        action is cleared first. */
    void toggleLearn (int kind);

    /** Ends a learn, then opens the manual editor for the action of the kind. */
    void editManually (int kind);

    /** Ends a learn in progress (the duplicate box when refused); the Learn button
        then shows the learning flag when updateLearnButton. */
    void endLearning (bool updateLearnButton);

    /** Clears the actions of this list after "Are you sure?". */
    void clearAll();

    /** A click on a row at x (as the mouse gives it): the momentary column flips the
        flag (not while learning); elsewhere the row is selected, and a running learn
        moves to it. */
    void clickRow (int row, int x);

    /** A double-click on a row: with Shift the manual editor, otherwise a learn. */
    void doubleClickRow (int row, bool shift);

    /** The text a row shows ("<name> --> <assignment or unassigned text>"). */
    juce::String getRowText (int row) const;

    bool isLearning() const;
    int getSelectedRow() const;
    void selectRow (int row);
    int getNumRows() const noexcept   { return numRows; }
    juce::ListBox& getList() noexcept;
    juce::Button& getLearnButton() noexcept   { return learn; }

    void buttonClicked (juce::Button*) override;
    void resized() override;

    static constexpr int momentaryColumnWidth = 72;

private:
    class List;

    MIDIControlListener* listener;
    const int firstKind, numRows;
    std::function<juce::String (int)> unassignedText;

    juce::TextButton learn { "Learn MIDI for selected item" };
    juce::TextButton edit { "Edit" };
    juce::TextButton clearSelected { "Clear selected" };
    juce::TextButton clearEverything { "Clear all" };
    std::unique_ptr<List> list;

    MIDIControlListenerCallback* actionOf (int kind) const;
    void saveSelected();
    void showLearnState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalActionAssignments)
};

/** The modal warning "Duplicate MIDI assignment" of both MIDI-learning pages. */
void showDuplicateGlobalAssignmentBox();
