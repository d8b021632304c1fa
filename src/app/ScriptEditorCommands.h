#pragma once

/**
    The main window's script commands: the editors of the current rackspace, the global
    rackspace, the current song and the gig script; and, in the script editor of the
    current script context, the code helper, loading, saving and the recent script
    files. Also lets the application's shortcuts work inside every script editor.

    Message thread.
*/
void registerScriptEditorCommands();
