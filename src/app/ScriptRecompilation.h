#pragma once

/*
    Recompiling the scripts after a change that concerns every script (rig, options).

    This is the minimal form that the script hosts will replace: the gig script is
    the only script there is.
*/

/** Unless forced, does nothing while the option "recompileafterglobalchanges" is off;
    otherwise recompiles the scripts on the message thread and waits for it. */
void recompileScriptsOnMessageThread (bool force);
