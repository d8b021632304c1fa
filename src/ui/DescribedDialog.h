#pragma once

#include "base/DialogService.h"

#include <functional>
#include <optional>

/**
    A dialog of its own that can describe itself as a box, so that a test handler or
    KV_DIALOG_ANSWER answers it as they answer boxes (see DialogService).

    describe() gives the dialog's fields as a box. When the box's first button is
    chosen, takeAnswer() puts the answered fields back into the dialog's controls and
    accept() does OK's work: true ends the dialog, false keeps it open (a refused name,
    a conflict), and it is asked again, eight times at most, before it counts as
    cancelled. Any other button, or a box closed without one, cancels.

    Threads: message thread.
*/
struct DescribedDialog
{
    std::function<DialogService::Request()> describe;
    std::function<void (const DialogService::Request&)> takeAnswer;
    std::function<bool()> accept;

    /** True when accepted, false when cancelled; nothing when the dialog is for the
        user to answer on screen. */
    std::optional<bool> answerWithoutScreen() const;
};
