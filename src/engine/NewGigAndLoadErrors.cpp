#include "engine/NewGigAndLoadErrors.h"

#include "base/DialogService.h"
#include "engine/BlockWindows.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "ui/MainWindowServices.h"
#include "ui/NestedMessageLoop.h"

namespace
{
void closePluginWindowsAtOnce (EngineContext& context)
{
    juce::MessageManager::callAsync ([&context]
    {
        context.getBlockWindows().closeEveryWindow();
    });
    NestedMessageLoop::run (500);
}

void showWarningLater (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync ([title, message]
    {
        DialogService::showMessage (DialogService::Icon::warning, title, message);
    });
}
} // namespace

void newGigFromTemplate (EngineContext& context, bool fromTemplate, bool skipSavePrompt)
{
    NestedMessageLoop::runWhenNotNested ([&context, fromTemplate, skipSavePrompt]
    {
        closePluginWindowsAtOnce (context);

        if (! skipSavePrompt)
            if (auto* gig = context.findGig(); gig != nullptr && gig->askToSaveChanges() != 0)
                return;

        if (auto* services = MainWindowServices::getCurrent())
            services->createNewGig (fromTemplate);
    });
}

juce::String makeGigLoadErrorMessage (const juce::String& fileName, const juce::String& error)
{
    auto message = fileName.isNotEmpty()
                       ? juce::translate ("There was an error while trying to load the file: FLNM").replace ("FLNM", "\n" + fileName)
                       : juce::translate ("There was an error while trying to load the selected file");

    return message + "\n\n" + error;
}

void reportGigLoadError (EngineContext& context, const juce::String& fileName, const juce::String& error)
{
    if (error.isEmpty() || error == "User cancelled")
        return;

    // A load the performer stopped (Shift held) keeps the rackspaces built before the
    // stop, as a gig of no file: only the box tells. An empty gig started here, half a
    // second later, threw away what the stop was asked to keep.
    if (error == gigLoadCancelledError)
    {
        showWarningLater (juce::translate ("File loading canceled"), juce::translate ("The gig file will not be loaded."));
        return;
    }

    showWarningLater (juce::translate ("Loading failed"), makeGigLoadErrorMessage (fileName, error));
}
