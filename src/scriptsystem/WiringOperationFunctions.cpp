#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptWindowAccess.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "engine/RackSpace.h"
#include "pluginwindows/BusArrangementComponent.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringHost.h"
#include "pluginwindows/WiringView.h"
#include "ui/MainWindowShortcuts.h"

/*
    The wiring view's block operations from a script, as the block menu and the quick
    selectors offer them. Outside the wiring view each one only says "You must be in
    wiring view." in red on the status line. The selection is read, and the block
    changed, on the message thread, where the block is whatever the wiring view holds
    selected then: nothing a script thread saw can have gone meanwhile. A refusal is
    said on the status line; nothing stops the script.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    const char* const selectOne = "Please select a single non-I/O plugin.";

    bool wiringViewShows()
    {
        auto* access = ScriptWindowAccess::getInstance();
        return access != nullptr && access->isScriptViewShowing (ScriptWindowAccess::View::wiring);
    }

    bool isAudioIO (const PluginComponent& b)        { return b.isAudioInputBlock() || b.isAudioOutputBlock(); }
    bool isRackspacesLink (const PluginComponent& b) { return b.isToRackspacesBlock() || b.isFromRackspacesBlock(); }

    /** Which blocks an operation takes. */
    enum class Takes { any, notAudioIO, notAudioIOOrLink };

    /** The wiring-view check on the script's thread, then on the message thread the one
        selected block (refused with the text when there is none or it is of a kind the
        operation does not take) and the operation on it and its canvas. */
    void addBlockOperation (Table& t, const char* name, Takes takes, const char* refusal,
                            std::function<void (PluginComponent&, GraphEditorPanel&)> operation)
    {
        t[{ G::actionsAndWiring, name }] = [takes, refusal, operation] (RuntimeEngine&)
        {
            if (! wiringViewShows())
            {
                showStatusError ("You must be in wiring view.");
                return;
            }

            juce::MessageManager::callAsync ([takes, refusal, operation]
            {
                auto* block = dynamic_cast<PluginComponent*> (getSingleSelectedWiringBlock());
                auto* canvas = block != nullptr ? block->findParentComponentOfClass<GraphEditorPanel>() : nullptr;

                if (canvas == nullptr
                    || (takes != Takes::any && isAudioIO (*block))
                    || (takes == Takes::notAudioIOOrLink && isRackspacesLink (*block)))
                {
                    showStatusError (refusal);
                    return;
                }

                operation (*block, *canvas);
            });
        };
    }

    juce::AudioProcessorGraph::Node* nodeOf (PluginComponent& block, GraphEditorPanel& canvas)
    {
        auto* rackspace = canvas.getRackSpace();
        return rackspace != nullptr ? rackspace->getGraph()->getNodeForId (RackSpace::NodeID (block.getNodeId())) : nullptr;
    }
}

void SystemFunctionFamilies::addWiringOperationFunctions (Table& t)
{
    // The audio blocks may be chosen: the canvas keeps them, with its warning.
    addBlockOperation (t, "RemoveSelectedPlugin", Takes::any, selectOne, [] (PluginComponent& block, GraphEditorPanel& canvas)
    {
        canvas.deselectAllExcept (&block);
        canvas.removeSelectedBlocks (false);
    });

    addBlockOperation (t, "RenameSelectedPlugin", Takes::notAudioIOOrLink, selectOne, [] (PluginComponent& block, GraphEditorPanel& canvas)
    {
        canvas.renameBlock (block.getNodeId());
    });

    addBlockOperation (t, "ChangeSelectedPluginBusLayout", Takes::any, selectOne, [] (PluginComponent& block, GraphEditorPanel& canvas)
    {
        auto* node = nodeOf (block, canvas);

        if (node == nullptr || ! supportsBusLayout (node->getProcessor()))
            showStatusError ("This plugin does not support bus layouts.");
        else
            canvas.showBusLayoutFor (block.getNodeId());
    });

    addBlockOperation (t, "QuickReplaceSelectedPlugin", Takes::notAudioIOOrLink, selectOne, [] (PluginComponent& block, GraphEditorPanel&)
    {
        if (auto& replace = WiringHost::get().showReplaceDialog)
            replace (block.getNodeId());
    });

    addBlockOperation (t, "DuplicateSelectedPlugin", Takes::notAudioIO, selectOne, [] (PluginComponent& block, GraphEditorPanel&)
    {
        block.duplicateBlock();
    });

    addBlockOperation (t, "ShowEditorForSelectedPlugin", Takes::any, "Please select a single plugin.", [] (PluginComponent& block, GraphEditorPanel& canvas)
    {
        canvas.openEditorFor (block.getNodeId());
    });

    t[{ G::actionsAndWiring, "QuickInsertPlugin" }] = [] (RuntimeEngine&)
    {
        if (! wiringViewShows())
        {
            showStatusError ("You must be in wiring view.");
            return;
        }

        juce::MessageManager::callAsync ([]
        {
            if (auto& finder = WiringHost::get().showInsertFinder)
                finder();
        });
    };

    // Only a plain name of a favourite file: no separators and no way up, so a script
    // cannot insert a file from elsewhere.
    t[{ G::actionsAndWiring, "InsertFavoriteAtMousePosition" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();

        if (! wiringViewShows())
        {
            showStatusError ("You must be in wiring view.");
            return;
        }

        const bool plainName = name.isNotEmpty() && ! name.containsAnyOf ("/\\") && ! name.contains ("..");
        const auto file = juce::File (getFavoritesFolder()).getChildFile (plainName ? name + ".kvfav" : juce::String ("-"));

        if (! plainName || ! file.existsAsFile())
        {
            showStatusError ("This favorite does not exist: " + name);
            return;
        }

        const auto path = file.getFullPathName();

        juce::MessageManager::callAsync ([path]
        {
            auto* access = ScriptWindowAccess::getInstance();
            auto* view = access != nullptr ? dynamic_cast<WiringView*> (access->getScriptWiringView()) : nullptr;
            auto* canvas = view != nullptr ? view->getGraphPanel() : nullptr;

            if (canvas == nullptr)
                return;

            const auto at = canvas->getLocalPoint (nullptr, juce::Desktop::getInstance().getMousePosition());
            view->insertFilesAt ({ path }, at.x, at.y);
        });
    };
}
