#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/**
    For its lifetime, routes a service's requests to a handler of its own that records
    each one (as it was made) and passes it on to an answerer; afterwards the handler
    that was there before is back.

    A service with a static setHandler (Handler) that returns the previous handler
    derives its ScopedHandler from this, handing over that setter.

    Threads: message thread.
*/
template <typename Request, typename Handler>
class RecordingHandlerScope
{
public:
    using Installer = Handler (*) (Handler);

    RecordingHandlerScope (Installer installerToUse, Handler answerer)
        : installer (installerToUse)
    {
        previous = installer ([this, answerer] (auto& r)
                              {
                                  requests.push_back (r);
                                  return answerer (r);
                              });
    }

    ~RecordingHandlerScope()
    {
        installer (std::move (previous));
    }

    /** The requests made so far, in order. */
    const std::vector<Request>& getRequests() const noexcept   { return requests; }

private:
    Installer installer;
    std::vector<Request> requests;
    Handler previous;

    JUCE_DECLARE_NON_COPYABLE (RecordingHandlerScope)
};
