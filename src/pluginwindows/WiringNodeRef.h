#pragma once

#include "pluginwindows/WiringConnector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

class ConnectorComponent;
class GraphEditorPanel;
class PluginComponent;
class RackSpace;

/**
    One block while it is rewired by a Shift-drag: lifted out of its signal path (each
    source joined straight to each destination of the same channel) or dropped into the
    connections it lies on.

    Threads: message thread.
*/
class WiringNodeRef
{
public:
    WiringNodeRef (juce::uint32 nodeId, GraphEditorPanel& canvas);

    /** Calls fn for each connection that ends at the block until fn returns true. */
    bool forEachIncomingConnection (const std::function<bool (const WiringConnector&)>& fn) const;

    /** Calls fn for each connector on the canvas whose straight line crosses the block. */
    void forEachCrossingConnector (const std::function<void (ConnectorComponent*)>& fn) const;

    /** Drops a block without connections into the gathered connections (S -> D becomes
        S -> block -> D); a block with connections is lifted out instead. True when the
        block was inserted. The gathered connectors are forgotten either way. */
    bool insertIntoConnections (const std::vector<WiringConnector>& crossing);

    /** Joins each incoming source straight to each outgoing destination of the same
        channel number and removes the block's connections on those channels. */
    void bridgeAndDetach();

private:
    juce::uint32 nodeId;
    GraphEditorPanel& canvas;
    RackSpace* rackspace;
};
