/*
 * Plugs the application's functions into the UI toolkit's hooks and takes them out again.
 * connectUIToolkit installs the dialog presenter and stores lambdas in two shared service objects;
 * disconnectUIToolkit sets the presenter and the hooks back to null. The OSC hooks look Globals up
 * at each call instead of keeping a pointer, so they also give an answer while it doesn't exist.
 */
#include "app/UIToolkitConnection.h"

#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "base/StatusMessages.h"
#include "mainwindow/UIStateQueries.h"
#include "base/DialogService.h"
#include "engine/GigManager.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/UIToolkitServices.h"
#include "options/OptionsDialogServices.h"
#include "osc/OSCTargetListComponent.h"

void connectUIToolkit()
{
    MultiFieldQueryDialog::installAsDialogPresenter();

    auto& services = UIToolkitServices::get();
    services.showStatusMessage = [] (const juce::String& text, bool showNow) { showStatusMessage (text, showNow); };
    services.isBlockingModalComponentActive = [] { return isBlockingModalComponentActive(); };
    services.showBubbleMessage = [] (const juce::String& text, const juce::MouseEvent& event) { showBubbleMessage (text, event); };
    services.oscTargetExists = [] (const juce::String& name)
    {
        // Without Globals no target exists, so the answer is false; the name list below is then
        // empty.
        auto* globals = Globals::getInstanceIfExists();
        return globals != nullptr && globals->getOSCTargets().targetExists (name);
    };
    services.getOscTargetNames = []
    {
        auto* globals = Globals::getInstanceIfExists();
        return globals != nullptr ? globals->getOSCTargets().getTargetNames() : juce::StringArray();
    };

    // Asked from the Options window's OSC page: the Options window is modal, and the
    // target list opens over it.
    OptionsDialogServices::get().manageOSCTargets = []
    {
        auto* globals = Globals::getInstanceIfExists();
        // The dialog opens only when Globals exists; otherwise the result is false.
        return globals != nullptr && showOSCTargetListDialog (globals->getOSCTargets(), true);
    };
}

void disconnectUIToolkit()
{
    DialogService::setPresenter (nullptr);

    auto& services = UIToolkitServices::get();
    services.showStatusMessage = nullptr;
    services.isBlockingModalComponentActive = nullptr;
    services.showBubbleMessage = nullptr;
    services.oscTargetExists = nullptr;
    services.getOscTargetNames = nullptr;
    // connectUIToolkit doesn't set this hook; it is cleared here so that one assigned elsewhere
    // doesn't outlive the connection.
    services.showSlideInMessage = nullptr;
    OptionsDialogServices::get().manageOSCTargets = nullptr;
}
