/*
 * Lets the user assign MIDI messages to a run of global actions, by learning, by manual edit or by
 * clearing. Row r of the list stands for kind firstKind + r, and the actions themselves belong to
 * the MIDI control listener, which is asked for them on each use. Button and row clicks end in
 * toggleLearn(), editManually() or a clear; the Learn button's toggle state is kept in step with
 * the listener, because toggleLearn() decides by it. A notification on the globals bus saves the
 * selected row, and the destructor saves all assignments. Without a listener the rows still show
 * names, but the commands do nothing.
 */
#include "options/GlobalActionAssignments.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/ManualMidiLearnItem.h"
#include "options/OptionsPageLook.h"
#include "ui/ColourHelpers.h"

void showDuplicateGlobalAssignmentBox()
{
    DialogService::showMessage (DialogService::Icon::warning, "Duplicate MIDI assignment",
                                "That MIDI control is already assigned to another global command.\n\n"
                                "You cannot assign the same MIDI message to two global commands.");
}

//==============================================================================
class GlobalActionAssignments::List : public juce::ListBox,
                                      private juce::ListBoxModel
{
public:
    // The list is its own model but keeps no data: the row count, texts and momentary states come
    // from the owner at each call, so a repaint is enough to show a change.
    explicit List (GlobalActionAssignments& o, const juce::String& name)
        : juce::ListBox (name, nullptr), owner (o)
    {
        setModel (this);
        setOutlineThickness (1);
        setTooltip ("Double click on an item to learn. Click MOMENTARY to toggle momentary on/off");
    }

    int getNumRows() override   { return owner.numRows; }

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        // JUCE may ask for rows past the end of the list to be painted.
        if (! juce::isPositiveAndBelow (row, owner.numRows))
            return;

        if (selected)
        {
            const auto c = findColour (juce::TextEditor::highlightColourId);
            g.setColour (c.withMultipliedAlpha (0.3f));
            g.fillRect (0, 0, w, h);
        }

        auto text = findColour (juce::ListBox::textColourId);
        if (! isEnabled())
            text = text.withMultipliedAlpha (0.2f);
        g.setColour (text);
        g.setFont ((float) h * 0.6f);
        g.drawText (owner.getRowText (row), 4, 0, w - 4 - momentaryColumnWidth - 2, h, juce::Justification::centredLeft, true);

        const auto* action = owner.actionOf (owner.firstKind + row);
        const bool on = action != nullptr && action->momentary;
        auto colour = on ? juce::Colour (0xff4682b4) : juce::Colour (0xff555555);
        if (on && getAppProperties().getHippyMode())
            colour = makeRandomColour (150, 240);

        // The pill is a temporary button that is never added to the component tree. It carries the
        // size, text and toggle state that the look and feel reads, while the moved origin puts
        // the drawing in the right-hand column. As it gets no mouse events, clickRow() tests for
        // that column itself.
        juce::TextButton pill ("MOMENTARY");
        pill.setBounds (0, 0, momentaryColumnWidth, h - 4);
        pill.setToggleState (on, juce::dontSendNotification);
        pill.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffc0c0c0));
        pill.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (w - momentaryColumnWidth, 2);
        auto& lf = getLookAndFeel();
        lf.drawButtonBackground (g, pill, colour, false, on);
        lf.drawButtonText (g, pill, false, on);
    }

    void listBoxItemClicked (int row, const juce::MouseEvent& e) override
    {
        owner.clickRow (row, juce::roundToInt (e.position.x));
    }

    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override
    {
        owner.doubleClickRow (row, e.mods.isShiftDown());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ListBox::backgroundColourId));
    }

private:
    GlobalActionAssignments& owner;
};

//==============================================================================
GlobalActionAssignments::GlobalActionAssignments (MIDIControlListener* l, int first, int rows, const juce::String& listName,
                                                  std::function<juce::String (int)> unassigned)
    : listener (l), firstKind (first), numRows (rows), unassignedText (std::move (unassigned))
{
    learn.setName ("btnLearnMidi");
    learn.setTooltip ("Learn MIDI by clicking this button and moving/pressing your MIDI controller.\n"
                      "Hold SHIFT key while clicking to clear this assignment.");
    learn.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
    edit.setName ("btnEdit");
    edit.setTooltip ("Edit this MIDI event manually");
    edit.setConnectedEdges (juce::Button::ConnectedOnRight);
    clearSelected.setName ("btnClearSelected");
    clearSelected.setTooltip ("Clear the selected assignment");
    clearSelected.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    clearEverything.setName ("btnClearAll");
    clearEverything.setTooltip ("Clear all assignments");
    clearEverything.setConnectedEdges (juce::Button::ConnectedOnLeft);

    OptionsPageLook::showButtons (*this, { &learn, &edit, &clearSelected, &clearEverything }, this);

    // The list has to exist before the subscription below, whose callback uses it without a null
    // check.
    list = std::make_unique<List> (*this, listName);
    addAndMakeVisible (*list);
    list->selectRow (0);

    // The callback repaints and saves the selected row only, so the row being learned has to stay
    // selected; this is why clickRow() moves the learn and the selection together.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->subscribe (NotificationNames::globalMidiCallbackChanged, this, [this]
        {
            if (list->getSelectedRow() >= 0)
                list->repaintRow (list->getSelectedRow());
            saveSelected();
        });

    showLearnState();
}

GlobalActionAssignments::~GlobalActionAssignments()
{
    // The callback captures this, so it has to be removed before the members it uses are
    // destroyed.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    if (listener != nullptr)
    {
        // A learn left running would let the next MIDI event reassign an action of a
        // page that no longer shows it.
        if (listener->isLearning())
            listener->stopLearning();

        // The learn is stopped before this save, so that what gets stored is the state after
        // learning. If no properties object exists, nothing is saved.
        if (auto* store = AppProperties::getInstanceIfCreated())
            listener->saveAllGlobalActionAssignments (*store);
    }
}

// Null when there is no listener or when the listener has no action for that kind; callers have to
// check.
MIDIControlListenerCallback* GlobalActionAssignments::actionOf (int kind) const
{
    return listener != nullptr ? listener->getGlobalMIDIListener (kind) : nullptr;
}

juce::ListBox& GlobalActionAssignments::getList() noexcept   { return *list; }
bool GlobalActionAssignments::isLearning() const             { return listener != nullptr && listener->isLearning(); }
int GlobalActionAssignments::getSelectedRow() const          { return list->getSelectedRow(); }
void GlobalActionAssignments::selectRow (int row)            { list->selectRow (row); }

juce::String GlobalActionAssignments::getRowText (int row) const
{
    const int kind = firstKind + row;
    auto* action = actionOf (kind);
    const auto name = action != nullptr ? action->getControlName() : MIDIControlListener::getGlobalActionName (kind);
    auto assignment = action != nullptr ? action->getAssignmentText() : juce::String();
    // An action that is missing and one without an assignment both get the fallback text. That
    // function takes the row, not the kind.
    if (assignment.isEmpty())
        assignment = unassignedText (row);
    return name + " --> " + assignment;
}

void GlobalActionAssignments::showLearnState()
{
    // The state is set without a notification, so this refresh does not act like a click.
    learn.setToggleState (isLearning(), juce::dontSendNotification);
}

void GlobalActionAssignments::saveSelected()
{
    const int row = list->getSelectedRow();
    auto* store = AppProperties::getInstanceIfCreated();
    // The range test also covers -1, the value for no selection.
    if (listener != nullptr && store != nullptr && juce::isPositiveAndBelow (row, numRows))
        listener->saveGlobalActionAssignment (*store, firstKind + row);
}

// Starts a learn for the kind, or stops the one that is running. The kind plays no part in
// stopping.
void GlobalActionAssignments::toggleLearn (int kind)
{
    if (listener == nullptr)
        return;

    if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        if (auto* action = actionOf (kind))
            MIDIControlListenerCallback::clearAssignment (*action);

    // stopLearning() returning false is taken to mean that the learned message already belongs to
    // another global command.
    if (listener->isLearning() && ! listener->stopLearning())
        showDuplicateGlobalAssignmentBox();

    // The button still shows the state from before this call. If it was lit, the learn has just
    // been stopped and must not start again; if it was dark, one starts now. Calling
    // showLearnState() any earlier would turn every stop into a restart.
    if (! learn.getToggleState())
        listener->startLearningGlobalMIDIListener (kind);

    showLearnState();
    list->repaint();
}

// Stops a running learn without starting another. With updateLearnButton false the button keeps
// its old state, which the next toggleLearn() will still go by.
void GlobalActionAssignments::endLearning (bool updateLearnButton)
{
    if (listener != nullptr && listener->isLearning() && ! listener->stopLearning())
        showDuplicateGlobalAssignmentBox();

    if (updateLearnButton)
        showLearnState();
    list->repaint();
}

void GlobalActionAssignments::editManually (int kind)
{
    if (listener == nullptr)
        return;

    // A learn still running could change the same assignment while the editor is open.
    endLearning (true);

    auto* action = actionOf (kind);
    // The duplicate test comes after the edit because it looks at the action's new assignment. On
    // a clash this action ends up with no assignment: its earlier one is not brought back, and the
    // other command keeps its own.
    if (action != nullptr && editMidiAssignmentManually (action, listener->getHost()) && listener->isAssignedToAnotherGlobalMIDIListener (action))
    {
        showDuplicateGlobalAssignmentBox();
        MIDIControlListenerCallback::clearAssignment (*action);
    }
    list->repaint();
}

void GlobalActionAssignments::clearAll()
{
    const DialogService::Request question { DialogService::Icon::question, "Are you sure?",
                                            "Are you sure you want to remove ALL MIDI assignments on this screen?",
                                            { "OK", "Cancel" } };
    // Only 0, the index of "OK", goes on; any other result leaves the assignments alone.
    if (DialogService::show (question) != 0)
        return;

    // Covers just the kinds shown here: with firstKind 10 and 4 rows, kinds 10 to 13.
    for (int kind = firstKind; kind < firstKind + numRows; ++kind)
        if (auto* action = actionOf (kind))
            MIDIControlListenerCallback::clearAssignment (*action);
    list->repaint();
}

void GlobalActionAssignments::clickRow (int row, int x)
{
    if (! juce::isPositiveAndBelow (row, numRows))
        return;

    const bool learning = isLearning();

    // The column is measured from the right edge of the visible row, where paintListBoxItem()
    // draws the pill. During a learn a click there changes nothing, and it does not move the learn
    // either.
    if (x > list->getVisibleRowWidth() - momentaryColumnWidth)
    {
        if (! learning)
            if (auto* action = actionOf (firstKind + row))
                action->setMomentary (! action->momentary);
        list->repaintRow (row);
        return;
    }

    // A click during a learn moves it to the clicked row. The first call stops the running learn
    // and darkens the button, so the second one starts afresh: with firstKind 10, a click on row 5
    // goes on learning for kind 15. The row is selected in between so that the new assignment is
    // saved under the right kind.
    if (learning)
        toggleLearn (firstKind + juce::jmax (0, list->getSelectedRow()));
    list->selectRow (row);
    if (learning)
        toggleLearn (firstKind + row);
}

void GlobalActionAssignments::doubleClickRow (int row, bool shift)
{
    if (! juce::isPositiveAndBelow (row, numRows))
        return;

    if (shift)
        editManually (firstKind + row);
    else if (! isLearning())
        toggleLearn (firstKind + juce::jmax (0, list->getSelectedRow()));
}

void GlobalActionAssignments::buttonClicked (juce::Button* button)
{
    // With no row selected, getSelectedRow() is -1 and the buttons act on the first row.
    const int kind = firstKind + juce::jmax (0, list->getSelectedRow());

    if (button == &learn)
        toggleLearn (kind);
    else if (button == &edit)
        editManually (kind);
    else if (button == &clearSelected)
    {
        if (auto* action = actionOf (kind))
            MIDIControlListenerCallback::clearAssignment (*action);
        list->repaint();
    }
    else if (button == &clearEverything)
        clearAll();
}

void GlobalActionAssignments::resized()
{
    // The three right-hand buttons touch, to match their connected edges: at a width of 600 they
    // span 330 to 400, 400 to 510 and 510 to 600.
    const int w = getWidth();
    learn.setBounds (0, 0, 220, 24);
    clearEverything.setBounds (w - 90, 0, 90, 24);
    clearSelected.setBounds (w - 90 - 110, 0, 110, 24);
    edit.setBounds (w - 90 - 110 - 70, 0, 70, 24);
    list->setBounds (0, 32, w, juce::jmax (0, getHeight() - 32));
}
