#pragma once

/*
    Connects the UI toolkit to the application: the toolkit's dialogs are drawn by the
    multi-field query dialog, and its questions about the status line, modal dialogs and
    OSC targets are answered by the application's own functions.

    Threads: message thread.
*/

/** Installs the toolkit's presenter and services (at start-up, before the first box). */
void connectUIToolkit();

/** Removes them again (at shut-down). */
void disconnectUIToolkit();
