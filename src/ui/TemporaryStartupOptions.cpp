/*
 * Decides what one start of the program will do, first from the stored options and then, with
 * Shift held, from a modal dialog. The dialog's switches point straight at the record's fields, so
 * the record must outlive the dialog. The dialog pointer doubles as the sign that a dialog is
 * open. Warnings about the choices are posted to the message loop instead of being shown from
 * within runDialog.
 */
#include "ui/TemporaryStartupOptions.h"

#include "base/AppProperties.h"
#include "ui/DontShowAgain.h"
#include "ui/RealtimeKeyboard.h"

namespace
{
/** The splash screen on the desktop, when one shows. */
juce::SplashScreen* findSplashScreen()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* splash = dynamic_cast<juce::SplashScreen*> (desktop.getComponent (i)))
            return splash;

    return nullptr;
}

// The lambda keeps the bare pointers and runs later, so callers must pass strings that live on, as
// the literals used below do.
void postWarning (const char* key, const char* title, const char* message)
{
    juce::MessageManager::callAsync ([key, title, message] { warnWithDontShowAgain (key, title, message); });
}
} // namespace

void TemporaryStartupOptions::fillFromOptions()
{
    const auto& options = getAppProperties();

    loadLastGig = options.getAutoLoadLastGIG();
    // This and the other two fixed values have no stored option read here; each start begins with
    // them afresh.
    runScripts = true;
    loadExternalLibraries = true;
    scanForNewPlugins = options.getScanPluginsOnStart();   // off when the customisation file forbids the scan
    disableSystemActions = false;
}

void TemporaryStartupOptions::choose (TemporaryStartupOptions& record)
{
    // Either source is enough: the first knows a key pressed before a window had the focus, the
    // second still works when the first cannot open a display.
    choose (record, RealtimeKeyboard::isShiftDown() || juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown());
}

void TemporaryStartupOptions::choose (TemporaryStartupOptions& record, bool shiftHeld)
{
    record.fillFromOptions();

    // A non-null dialog means this call came while one is open; running another would replace the
    // object in use.
    if (! shiftHeld || record.dialog != nullptr)
        return;

    record.runDialog();
}

void TemporaryStartupOptions::runDialog()
{
    // A splash screen can delete itself while the modal dialog runs. The safe pointer then turns
    // null and the step that shows it again is skipped.
    juce::Component::SafePointer<juce::SplashScreen> splash (findSplashScreen());

    if (splash != nullptr)
        splash->setVisible (false);

    dialog = std::make_unique<MultiFieldQueryDialog> (dialogTitle, "Permanent preferences will not be changed.",
                                                      MultiFieldQueryDialog::infoIcon);

    // Each switch starts in its field's state and writes it back only on OK.
    std::vector<MultiFieldQueryDialog::ModifiableDialogEntry*> entries {
        new MultiFieldQueryDialog::ToggleField ("Load last gig file", &loadLastGig),
        new MultiFieldQueryDialog::ToggleField ("Scan for new plugins", &scanForNewPlugins),
        new MultiFieldQueryDialog::ToggleField ("Load external libraries", &loadExternalLibraries),
        new MultiFieldQueryDialog::ToggleField ("Run KV Scripts automatically", &runScripts),
        new MultiFieldQueryDialog::ToggleField ("Disable system actions", &disableSystemActions)
    };

    // Needed for the call but not read afterwards, as the answers arrive through the switches'
    // pointers.
    juce::StringArray results;

    if (dialog->runModal (std::move (entries), results, 0))
    {
        if (! runScripts)
            postWarning ("ScriptingDisabledAtStartup", "Scripting Disabled At Startup",
                         "You have disabled scripting on startup. You will need to explicitly recompile each "
                         "rackspace script or restart Korvane to resume scripting support");

        if (disableSystemActions)
            postWarning ("SystemActionsDisabledAtStartup", "System Actions Disabled At Startup",
                         "You have disabled system actions. You will need to restart Korvane to reenable system actions");
    }

    // Dropped only after runModal has returned, which lets a later choose open a dialog again.
    dialog = nullptr;

    if (splash != nullptr)
        splash->setVisible (true);
}
