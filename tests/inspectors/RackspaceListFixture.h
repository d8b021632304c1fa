#pragma once

// A gig engine with a "Globals" bus for the rackspace list's tests and the pickers
// built on the list.

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"

#include "base/KorvaneNotificationSystem.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "inspectors/BaseRackSpaceTreeItem.h"
#include "inspectors/RackSpacesTreeView.h"

#include <gtest/gtest.h>

/** An engine with a "Globals" bus on its broadcaster, as the application has. */
struct RackspaceListFixture : public ::testing::Test
{
    kvtest::EngineTestEnvironment env { 48000.0, 256, 2, 2 };
    EngineContext& context;
    KorvaneNotificationSystem* bus = nullptr;

    /** devices: the context's device manager (null: the manual device's). */
    explicit RackspaceListFixture (juce::AudioDeviceManager* devices = nullptr)
        : env (48000.0, 256, 2, 2, devices), context (env.context())
    {
        KorvaneNotificationSystem::setGlobalsBroadcaster (&env.broadcaster);
        bus = new KorvaneNotificationSystem ("Globals");
        env.broadcaster.addActionListener (bus);
        KorvaneNotificationSystem::setGlobalsBus (bus);
    }

    ~RackspaceListFixture() override
    {
        useSetlists (nullptr, false);
        KorvaneNotificationSystem::setGlobalsBus (nullptr);
        delete bus;
        KorvaneNotificationSystem::setGlobalsBroadcaster (nullptr);
    }

    /** Rackspaces "A", "B", "C"..., each with the variations named, the first current. */
    void makeGig (std::initializer_list<std::initializer_list<const char*>> variations)
    {
        char name = 'A';

        for (auto& list : variations)
        {
            const int index = env.gig->addNewRackspace (juce::String::charToString (name++), true);
            auto* r = env.gig->getRackspace (index);
            bool first = true;

            for (auto* v : list)
            {
                if (first)
                    r->variations().renameVariation (0, v);
                else
                    r->variations().addVariation (v);

                first = false;
            }
        }

        env.gig->switchToRackspace (0, 0, false, nullptr);
        kvtest::pump (30);
    }

    RackSpace* rack (int i) { return env.gig->getRackspace (i); }

    /** The gig's setlists (null: none) and setlist mode, until the test ends. */
    void useSetlists (GigSetlists* setlists, bool setlistMode)
    {
        env.attachGigParts (setlists, nullptr);
        context.setSetlistMode (setlistMode);
    }

    static juce::StringArray rowTexts (RackSpacesTreeView& tree)
    {
        juce::StringArray rows;
        auto* root = tree.getRootItem();

        for (int i = 0; i < root->getNumSubItems(); ++i)
        {
            auto* r = dynamic_cast<RackSpaceTreeViewItem*> (root->getSubItem (i));
            juce::String line = juce::String (r->rackspaceIndex) + (r->isOpen() ? " open" : "");

            for (int j = 0; j < r->getNumSubItems(); ++j)
            {
                auto* v = dynamic_cast<PresetTreeViewItem*> (r->getSubItem (j));
                line << " [" << v->variationIndex << (v->isSelected() ? "*" : "") << "]";
            }

            rows.add (line);
        }

        return rows;
    }
};

