#pragma once

#include "ui/MainWindowServices.h"

class MainWindow;

/**
    The main window's side of MainWindowServices: it answers the lower layers' requests
    with the window's own parts, and is the current services for its lifetime.

    Threads: message thread.
*/
class MainWindowServicesBridge : public MainWindowServices
{
public:
    explicit MainWindowServicesBridge (MainWindow& window);
    ~MainWindowServicesBridge() override;

    void createNewGig (bool fromTemplate) override;
    void updatePropertiesPanel() override;
    void switchToRightPaneTab (int tab) override;
    void bringToFrontWithFocus() override;
    void sendToBack() override;
    void setFullScreen (bool shouldBeFullScreen) override;
    void showSetlistView() override;
    bool isPanelViewShowing() override;
    bool isFullScreen() override;
    bool isKioskMode() override;
    void setKioskMode (bool on) override;
    juce::Viewport* getFrontPanelViewport() override;
    bool isPanelEditMode() override;
    void toggleEditMode() override;
    juce::Component* getWiringView() override;
    juce::Component* getWidgetInspectorPanel() override;
    bool isWidgetInspectorLearningParameter() override;
    juce::Array<juce::Component*> getSelectedWiringBlocks() override;
    void triggerMenuUpdate() override;
    juce::ApplicationCommandManager* getCommandManager() override;

private:
    MainWindow& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindowServicesBridge)
};
