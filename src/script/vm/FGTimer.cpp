#include "script/vm/FGTimer.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/RuntimeEngine.h"

void FGTimer::generate()
{
    if (runningCallback == -1)
        return;

    if (++tickCount < 5)
        return;

    tickCount = 0;

    if (engine != nullptr && manager != nullptr)
        manager->queueJob (engine->makeCallbackJob (runningCallback, { RuntimeEngine::CallbackArgument::real (now()) }));
}
