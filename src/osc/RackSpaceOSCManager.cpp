#include "osc/RackSpaceOSCManager.h"

#include "engine/EngineServices.h"

void RackSpaceOSCManager::attachToEngine()
{
    EngineServices::getInstance().createOSCCommands = [] (RackSpace& rackspace) -> std::unique_ptr<RackSpaceOSCCommands>
    {
        return std::make_unique<RackSpaceOSCManager> (rackspace);
    };
}
