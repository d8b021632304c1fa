#include "midicontrol/PluginParamListenerManager.h"

#include "engine/EngineServices.h"

void PluginParamListenerManager::attachToEngine()
{
    EngineServices::getInstance().createParameterListeners = [] (RackSpace& rackspace) -> std::unique_ptr<RackSpaceParameterListeners>
    {
        return std::make_unique<PluginParamListenerManager> (&rackspace);
    };
}
