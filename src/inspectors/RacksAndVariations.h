#pragma once

#include "inspectors/RackSpacesTreeView.h"
#include "ui/KVButton.h"
#include "ui/KVSimpleProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;

/**
    The main window's "RACKSPACES" pane: the rackspace and variation tree, the toggle
    between the current and the global rackspace, the Add, Delete and More buttons with
    their menus, and the predictive-loading status bar under the tree. It is the
    drag-and-drop container through which the tree's rows are dragged.

    The pane keeps no gig data: the global view is its toggle's state (mirrored in the
    GigManager's globalRackspaceSelected), everything else is read from the GigManager
    when needed. Any "MSG_RACK_SPACE_SWITCHED", whoever sends it, ends the global view.

    Threads: message thread.
*/
class RacksAndVariations : public juce::Component,
                           public juce::DragAndDropContainer,
                           public juce::Button::Listener
{
public:
    explicit RacksAndVariations (EngineContext& context);
    ~RacksAndVariations() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The More menu, attached to the component or (null) at the mouse. */
    void showMoreMenu (juce::Component* attachTo);

    /** Flips the global toggle and announces the view it now asks for. */
    void toggleGlobalRackspaceView();

    /** Shows the status bar exactly while "dynamicLoading" is on; with installCallback
        the gig's predictive-loading reports come to this pane. */
    void updatePredictiveLoadingStatus (bool installCallback);

    /** "Predicting..." below 1.0, "Loaded" at 1.0. */
    void setPredictiveLoadingProgress (double fraction);

    /** The identifiers of the menus' own items. */
    enum MenuItem
    {
        addRackspaceItem = 1, addVariationItem = 2,
        deleteRackspaceItem = 1, deleteVariationItem = 2,
        revertRackspaceItem = 5, updateRackspaceItem = 6, updateInitialValuesItem = 10
    };

    /** What a chosen item of the More menu does (command items act by themselves). */
    void performMoreMenuItem (int itemId);

    /** The command manager of the More menu's commands (0x30046 ...), which the main
        window performs; without one they are shown disabled. */
    juce::ApplicationCommandManager* commandManager = nullptr;

    RackSpacesTreeView& getTree() noexcept              { return tree; }
    bool isGlobalViewOn() const noexcept                { return btnShowGlobalRackspace.getToggleState(); }
    juce::Label& getTitleLabel() noexcept               { return lblRackspaces; }
    KVSimpleProgressBar& getStatusBar() noexcept        { return statusBar; }

    static constexpr int statusBarHeight = 24;
    static const juce::Colour globalRackspaceAccentColour;

private:
    EngineContext& context;

    void subscribeToGlobalMessages();
    /** The pane as it shows the global rackspace, or back to the list of rackspaces. */
    void showGlobalRackspaceView (bool global);
    RackSpace* getMoreMenuTarget() const;

    juce::Label lblRackspaces { "lblRackspaces", "RACKSPACES" };
    RackSpacesTreeView tree { context, false };
    juce::DrawableButton btnShowGlobalRackspace { "btnShowGlobalRackspace", juce::DrawableButton::ImageOnButtonBackground };
    KVButton btnAddRackSpace { "btnAddRackSpace" };
    KVButton btnMore { "btnMore" };
    KVButton btnDeleteRackSpace { "btnDeleteRackSpace" };
    juce::Label lblGlobalRackspace { "lblGlobalRackspace", {} };
    KVSimpleProgressBar statusBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RacksAndVariations)
};
