#pragma once

#include "ui/MainWindowServices.h"

namespace kvtest
{

/**
    Stands in for the main window behind MainWindowServices while it exists: it holds
    real components (a wiring view, an inspector panel, a viewport with content, blocks
    to select), keeps the panel edit mode and records what the lower layers asked of it.
*/
class RecordingMainWindow : public MainWindowServices
{
public:
    RecordingMainWindow()
    {
        viewport.setSize (300, 400);
        setCurrent (this);
    }

    ~RecordingMainWindow() override   { clearCurrent (this); }

    void createNewGig (bool fromTemplate) override          { newGigs.add (fromTemplate); }
    void updatePropertiesPanel() override                   { ++propertiesPanelUpdates; }
    void switchToRightPaneTab (int tab) override            { tabs.add (tab); }
    void bringToFrontWithFocus() override                   { ++broughtToFront; }
    void sendToBack() override                              { ++sentToBack; }
    void setFullScreen (bool on) override                   { fullScreen.add (on); }
    void showSetlistView() override                         { ++setlistViews; }
    juce::Viewport* getFrontPanelViewport() override        { return hasViewport ? &viewport : nullptr; }
    bool isPanelEditMode() override                         { return editMode; }
    void toggleEditMode() override                          { editMode = ! editMode; ++editModeToggles; }
    juce::Component* getWiringView() override               { return &wiringView; }
    juce::Component* getWidgetInspectorPanel() override     { return hasInspector ? &inspector : nullptr; }
    juce::Array<juce::Component*> getSelectedWiringBlocks() override { return selectedBlocks; }
    void triggerMenuUpdate() override                       { ++menuUpdates; }

    juce::Component wiringView, inspector;
    juce::Viewport viewport;
    juce::Array<juce::Component*> selectedBlocks;
    bool hasViewport = true, hasInspector = true, editMode = false;

    juce::Array<bool> newGigs;
    juce::Array<int> tabs;
    juce::Array<bool> fullScreen;
    int propertiesPanelUpdates = 0, broughtToFront = 0, editModeToggles = 0, menuUpdates = 0, sentToBack = 0, setlistViews = 0;
};

} // namespace kvtest
