#include "app/GlobalsMidiControlHost.h"
#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "app/TheVantorApplication.h"

#include "setlist/SetlistCollection.h"
#include "ui/ActivityIndicatorComponent.h"

void GlobalsMidiControlHost::lightMidiInLamp()
{
    if (auto* g = Globals::getInstanceIfExists())
        if (auto* lamp = g->getMidiInLamp())
            if (! lamp->isLit())
                lamp->trigger (false);
}

bool GlobalsMidiControlHost::handleSetlistProgramChange (int program)
{
    auto* setlists = Globals::getInstanceIfExists() != nullptr ? getSetlistCollection() : nullptr;
    return setlists != nullptr && setlists->handleProgramChange (program);
}

void GlobalsMidiControlHost::showSetlistView (int program)
{
    juce::MessageManager::callAsync ([program] { ::showSetlistView (program); });
}

bool GlobalsMidiControlHost::isPanelEditMode()
{
    return ::isPanelEditMode();
}
