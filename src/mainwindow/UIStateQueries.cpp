/*
 * Answers which view is on screen and which modal components run, and closes the modal ones on
 * request. The view queries start from getMainPanel() and return false when there is no panel;
 * setlist mode overrides the right pane's tab, so at most one of the three is true at a time. The
 * modal queries and the dismissal walk the active modal components and sort them by dynamic type.
 */
#include "mainwindow/UIStateQueries.h"

#include "engine/EngineContext.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "options/OptionsDialog.h"

namespace
{
// A juce::Label makes itself modal while its text is edited, so the modal component to look for is
// the label and not its text editor.
bool isLabelEditor (const juce::Component& c)   { return dynamic_cast<const juce::Label*> (&c) != nullptr; }
bool isCallOutBox (const juce::Component& c)    { return dynamic_cast<const juce::CallOutBox*> (&c) != nullptr; }

// The setlist view shows exactly while setlist mode is on: the flag is the one truth.
bool isSetlistViewVisible (MainPanel& panel)
{
    return panel.getContext().isSetlistMode();
}
} // namespace

bool isWiringViewShowing()
{
    auto* panel = getMainPanel();
    return panel != nullptr && ! isSetlistViewVisible (*panel) && panel->getRightPaneTab() == 1;
}

bool isPanelViewShowing()
{
    auto* panel = getMainPanel();
    return panel != nullptr && ! isSetlistViewVisible (*panel) && panel->getRightPaneTab() == 0;
}

bool isSetlistViewShowing()
{
    auto* panel = getMainPanel();
    return panel != nullptr && isSetlistViewVisible (*panel);
}

bool isBlockingModalComponentActive()
{
    bool blocking = false;
    // One blocking component is enough: a label edited inside a modal dialog still gives true,
    // because the dialog is visited too.
    forEachActiveModalComponent ([&] (juce::Component& c)
                                 {
                                     if (! isLabelEditor (c) && ! isCallOutBox (c))
                                         blocking = true;
                                 });
    return blocking;
}

void dismissModalComponents()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    // The modal stack belongs to the message thread: walk it there.
    if (! mm->isThisTheMessageThread())
    {
        // From another thread the whole call is posted and this one returns before anything is
        // closed.
        juce::MessageManager::callAsync ([] { dismissModalComponents(); });
        return;
    }

    forEachActiveModalComponent ([] (juce::Component& c)
                                 {
                                     if (isLabelEditor (c))
                                         return;

                                     // Closing is posted and not done here, so the walk does not
                                     // end modal states under its own feet. The safe pointer
                                     // becomes null if the component is deleted before the message
                                     // runs.
                                     juce::Component::SafePointer<juce::Component> safe (&c);
                                     juce::MessageManager::callAsync ([safe]
                                                                      {
                                                                          if (auto* component = safe.getComponent())
                                                                          {
                                                                              component->exitModalState (0);
                                                                              // Asked again because the component may be gone
                                                                              // after exitModalState().
                                                                              if (auto* stillThere = safe.getComponent())
                                                                                  stillThere->setVisible (false);
                                                                          }
                                                                      });
                                 });
}

bool isOptionsDialogShowing()
{
    bool answer = false;
    forEachActiveModalComponent ([&] (juce::Component& c)
                                 {
                                     // Each dialog window visited overwrites the answer, so the
                                     // last one in the walk decides; modal components that are not
                                     // dialog windows leave it as it is.
                                     if (auto* window = dynamic_cast<juce::DialogWindow*> (&c))
                                         answer = dynamic_cast<OptionsDialog*> (window->getContentComponent()) != nullptr;
                                 });
    return answer;
}
