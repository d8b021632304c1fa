#include "app/LayerWiring.h"

#include "app/KVSplashScreen.h"
#include "base/ApplicationFrame.h"
#include "base/DialogService.h"
#include "internalplugins/EngineAttachments.h"
#include "ui/DontShowAgain.h"

void wireLayers()
{
    // Warnings the performer may silence ask the UI toolkit's question.
    DialogService::setSilenceableWarning (warnWithDontShowAgain);

    // The windows' start-up steps show on the splash screen.
    ApplicationFrame::setSplashProgress (updateSplashScreenProgress);

    // The engine's neighbours.
    attachSubsystemsToEngine();
}
