#include "scriptsystem/SystemFunctionFamilies.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/WiringHost.h"

/*
    Closing the plug-in editor windows from a script: posted to the message thread,
    where the rackspaces are walked as they are then.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
}

void SystemFunctionFamilies::addEditorWindowFunctions (Table& t)
{
    // With the flag off the editors of the rackspace being shown stay open.
    t[{ G::system, "CloseAllPluginWindows" }] = [] (RuntimeEngine& e)
    {
        const bool allRackspaces = e.popInt() > 0;

        // The context outlives every gig built with it: the gig is looked up when the job runs.
        juce::MessageManager::callAsync ([allRackspaces, context = ScriptTargets::contextOf (e)]
        {
            auto* gig = context != nullptr ? context->findGig() : nullptr;

            if (gig == nullptr || ! context->state().mainWindowExists.load())
                return;

            RackSpace* kept = nullptr;

            if (! allRackspaces)
            {
                auto& wiring = WiringHost::get();
                const bool global = wiring.isGlobalRackspaceSelected && wiring.isGlobalRackspaceSelected();
                kept = global ? static_cast<RackSpace*> (gig->getGlobalRackspace()) : gig->getCurrentRackspace (false);
            }

            gig->forEachRackspace ([kept] (RackSpace* r)
            {
                if (r != nullptr && r != kept)
                    PluginWindow::closeAllWindowsOf (r);

                return false;
            });
        });
    };
}
