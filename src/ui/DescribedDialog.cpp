/*
 * Runs the describe, answer, accept cycle in a loop; describe() is called afresh each round, so a
 * box asked again carries the dialog's current fields.
 */
#include "ui/DescribedDialog.h"

std::optional<bool> DescribedDialog::answerWithoutScreen() const
{
    for (int round = 0; round < 8; ++round)
    {
        auto request = describe();
        const auto answer = DialogService::answerWithoutScreen (request);

        if (! answer)
            return std::nullopt;

        if (*answer != 0)
            return false;

        takeAnswer (request);

        if (accept())
            return true;
    }

    return false;
}
