/*
 * Picks one variation row out of a filtered tree and hands its two indexes back to the caller. The
 * static entry point builds the component on the stack and runs it modally. Buttons, Return,
 * Escape and the tree itself only end the enclosing dialog with a number; the choice is read from
 * the tree's selection afterwards. Typing rebuilds the tree, which preselects its first match, so
 * a filter followed by Return is enough.
 */
#include "inspectors/QuickRackspaceSelector.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "inspectors/BaseRackSpaceTreeItem.h"
#include "ui/KVModalDialogWindow.h"

// The engine context is declared ahead of the tree in the class, so it is already bound when the
// tree's in-class initialiser uses it. Keep that member order.
QuickRackspaceSelector::QuickRackspaceSelector (EngineContext& engineContext)
    : context (engineContext)
{
    pnlRackSpaces.setName ("pnlRackSpaces");
    addAndMakeVisible (pnlRackSpaces);

    btnCancel.setName ("btnCancel");
    addAndMakeVisible (btnCancel);
    btnCancel.addListener (this);

    btnOk.setName ("btnOk");
    addAndMakeVisible (btnOk);
    btnOk.addListener (this);

    teFilter.setUpAsFilterField ("rackspace name");
    addAndMakeVisible (teFilter);

    lblFilter.setJustificationType (juce::Justification::centredLeft);
    lblFilter.setEditable (false, false, false);
    lblFilter.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (lblFilter);

    teFilter.setExplicitFocusOrder (1);
    btnCancel.setExplicitFocusOrder (3);
    btnOk.setExplicitFocusOrder (3);

    // Fills the tree unfiltered, which also preselects a row, so OK can work before anything is
    // typed.
    pnlRackSpaces.refreshTree ({});

    setSize (400, 500);
    teFilter.addListener (this);
    teFilter.addKeyListener (this);
}

QuickRackspaceSelector::~QuickRackspaceSelector()
{
    // Both registrations point at this object, so they are undone while the field still exists.
    teFilter.removeKeyListener (this);
    teFilter.removeListener (this);
}

// Both outputs become -1 before any test, so a false return never leaves old values. A selected
// rackspace row fails the cast and counts as no choice.
bool QuickRackspaceSelector::getChoice (int& rackspace, int& variation) const
{
    rackspace = variation = -1;

    if (pnlRackSpaces.getNumSelectedItems() != 1)
        return false;

    auto* row = dynamic_cast<PresetTreeViewItem*> (pnlRackSpaces.getSelectedItem (0));

    if (row == nullptr)
        return false;

    rackspace = row->rackspaceIndex;
    variation = row->variationIndex;
    return true;
}

void QuickRackspaceSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, getHeight() - 42, getWidth(), 2);
}

void QuickRackspaceSelector::resized()
{
    // At the initial 400 x 500 the tree ends at y 452, the separator from paint covers 458 to 460,
    // and the controls start at 469. The field spans x 56 to 238, Cancel 254 to 318 and OK 326 to
    // 390.
    const int w = getWidth(), h = getHeight();
    pnlRackSpaces.setBounds (0, 0, w, h - 48);
    btnCancel.setBounds (w - 146, h - 31, 64, 23);
    btnOk.setBounds (w - 74, h - 31, 64, 23);
    teFilter.setBounds (56, h - 31, w - 218, 24);
    lblFilter.setBounds (8, h - 31, 45, 24);
}

void QuickRackspaceSelector::textEditorTextChanged (juce::TextEditor&)
{
    pnlRackSpaces.refreshTree (teFilter.getText().trim());
}

void QuickRackspaceSelector::textEditorReturnKeyPressed (juce::TextEditor&)
{
    endDialog (1);
}

void QuickRackspaceSelector::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    endDialog (0);
}

// A key listener is asked before the text field handles the key itself, so returning true keeps
// the arrow from moving the caret.
bool QuickRackspaceSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();

    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
         && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
        return pnlRackSpaces.keyPressed (key);

    return false;
}

void QuickRackspaceSelector::buttonClicked (juce::Button* button)
{
    endDialog (button == &btnOk ? 1 : 0);
}

void QuickRackspaceSelector::endDialog (int result)
{
    // Outside a DialogWindow there is nothing to end and the call has no effect.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

bool QuickRackspaceSelector::show (EngineContext& context, int& rackspace, int& variation)
{
    rackspace = variation = -1;

    QuickRackspaceSelector selector (context);
    const int result = KVModalDialogWindow::runModally (selector, "Select a rackspace/variation", nullptr, 0, true,
                                                        &selector.getFilterField());

    int chosenRackspace = -1, chosenVariation = -1;

    // A nonzero result only means accepted. With no variation row selected, for example when the
    // filter matches nothing, OK still ends up here as false, with both outputs at -1.
    if (result == 0 || ! selector.getChoice (chosenRackspace, chosenVariation))
        return false;

    rackspace = chosenRackspace;
    variation = chosenVariation;

    if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
        broadcaster->sendActionMessage (NotificationNames::hideGlobalRackSpace);

    return true;
}

bool showQuickRackspaceSelector (EngineContext& context, int& rackspace, int& variation)
{
    return QuickRackspaceSelector::show (context, rackspace, variation);
}
